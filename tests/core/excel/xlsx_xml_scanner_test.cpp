// The XML of sheets and shared strings as the workbook reader scans it: the forms writers use
// (entities, character references, self-closing cells, cells and rows without references, rich
// text, preserved blanks, prefixes, CDATA, UTF-16) read to the right cells, and malformed or
// hostile XML is refused with the reader's error, never read past its end.
#include <gtest/gtest.h>

#include "excel/xlsx_package.h"
#include "excel/xlsx_xml_scanner.h"
#include "core/excel/workbook_builder.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// The text of each cell of the first sheet, rows joined by "|", cells by ",".
QString cellsOf(const std::vector<XlsxSheetData> &sheets)
{
    QStringList rows;
    for (const auto &row : sheets.at(0).rows) {
        QStringList cells;
        for (const XlsxCell &c : row) {
            switch (c.kind) {
            case XlsxCell::Kind::empty: cells << QString(); break;
            case XlsxCell::Kind::integer: cells << QString::number(c.integer); break;
            case XlsxCell::Kind::floating: cells << QString::number(c.number); break;
            case XlsxCell::Kind::boolean: cells << (c.flag ? "TRUE" : "FALSE"); break;
            default: cells << c.text; break;
            }
        }
        rows << cells.join(',');
    }
    return rows.join('|');
}

const QByteArray kSstOpen = R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";

} // namespace

TEST(XlsxXmlScannerTest, WriterFormsReadToTheirCells)
{
    struct Case {
        const char *what;
        QByteArray sheetData;
        QByteArray shared; // the <si> entries, when the case needs a shared-string table
        QString cells;
    };
    const std::vector<Case> cases = {
        {"predefined entities", R"(<row r="1"><c r="A1" t="inlineStr"><is><t>a&lt;b&gt;c&amp;d&quot;e&apos;f</t></is></c></row>)", {},
         "a<b>c&d\"e'f"},
        {"character references", R"(<row r="1"><c r="A1" t="inlineStr"><is><t>&#1605;&#x628;&#x644;&#65;</t></is></c></row>)", {},
         QString::fromUtf8("مبلA")},
        {"reference beyond the basic plane", R"(<row r="1"><c r="A1" t="str"><v>&#x1F600;</v></c></row>)", {},
         QString::fromUtf8("\xF0\x9F\x98\x80")},
        {"self-closing cells and an empty text",
         R"(<row r="1"><c r="A1"/><c r="B1" t="inlineStr"><is><t/></is></c><c r="C1"><v>7</v></c></row>)", {}, ",,7"},
        {"cells and rows without references",
         R"(<row><c><v>1</v></c><c t="str"><v>x</v></c></row><row><c r="C2"><v>3</v></c><c><v>4</v></c></row>)", {},
         "1,x,,|,,3,4"},
        {"rich text runs without the phonetic run",
         R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)",
         R"(<si><r><rPr><b/></rPr><t>مبلغ </t></r><r><t xml:space="preserve"> چک</t></r><rPh sb="0" eb="1"><t>x</t></rPh></si>)",
         QString::fromUtf8("مبلغ  چک")},
        {"preserved blanks and line ends", "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">  a\r\nb\rc  </t></is></c></row>", {},
         "  a\nb\nc  "},
        {"entities in shared strings", R"(<row r="1"><c r="A1" t="s"><v>1</v></c><c r="B1" t="s"><v>0</v></c></row>)",
         R"(<si><t>R&amp;D</t></si><si><t>&#x62A;&#x627;&#x631;&#x6CC;&#x62E;</t></si>)", QString::fromUtf8("تاریخ,R&D")},
        {"prefixed names", R"(<x:row r="1"><x:c r="B1" t="str"><x:v>p</x:v></x:c></x:row>)", {}, ",p"},
        {"CDATA, comments and instructions between cells",
         R"(<row r="1"><!-- a note --><c r="A1" t="str"><v><![CDATA[<&>]]></v></c><?pi x?><c r='B1' t='b'><v>1</v></c></row>)", {},
         "<&>,TRUE"},
        {"blanks around attributes and numbers", "<row  r = \"1\" ><c r=\"A1\"\n t=\"n\"><v> 42 </v></c><c r=\"B1\"><v>-2.5e3</v></c></row>", {},
         "42,-2500"},
        {"a cell given twice keeps the last", R"(<row r="1"><c r="A1"><v>1</v></c><c r="A1"><v>2</v></c></row>)", {}, "2"},
        // Cells in the plain form are read whole; each small departure from it must read the same.
        {"plain cells beside their other forms",
         "<row r=\"1\"><c r=\"A1\" s=\"0\" t=\"s\"><v>0</v></c><c r = \"B1\" t=\"s\"><v>0</v></c>"
         "<c r=\"C1\" t=\"&#115;\"><v>0</v></c><c r=\"D1\" t=\"s\"><v>0</v> </c><c r=\"E1\" t=\"s\"><v>0</v ></c>"
         "<c r=\"F1\" t=\"str\"><v>a&amp;b</v></c><c r='G1' t='str'><v>q</v></c><c r=\"H1\"></c><c r=\"I1\" s=\"0\"/>"
         "<c r=\"J1\" t=\"str\" t=\"s\"><v>first</v></c><c\nr=\"K1\"\tt=\"str\"><v>tab</v></c></row>",
         R"(<si><t>s</t></si>)", "s,s,s,s,s,a&b,q,,,first,tab"},
        {"rows and cells out of order",
         R"(<row r="3"><c r="B3"><v>6</v></c><c r="A3"><v>5</v></c></row><row r="1"><c r="A1"><v>1</v></c></row><row r="3"><c r="C3"><v>7</v></c></row>)",
         {}, "1,,|,,|5,6,7"},
        {"rows closing themselves, with a referenced number or none",
         R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="2"/><row r="&#51;"><c r="A3"><v>3</v></c></row><row spans="1:1"><c><v>4</v></c></row>)",
         {}, "1||3|4"},
        {"a longer element name is no cell", R"(<row r="1"><cx r="A1"><v>1</v></cx><c r="B1"><v>2</v></c></row>)", {},
         ",2"},
    };
    for (const Case &c : cases) {
        const QByteArray shared = c.shared.isEmpty() ? QByteArray() : kSstOpen + c.shared + "</sst>";
        try {
            const auto sheets = XlsxPackage::decode(zipParts(workbookParts({c.sheetData}, shared)), ExcelConfig());
            EXPECT_EQ(cellsOf(sheets), c.cells) << c.what;
        } catch (const ExcelReadError &e) {
            ADD_FAILURE() << c.what << ": " << e.what();
        }
    }
}

TEST(XlsxXmlScannerTest, Utf16PartsReadLikeUtf8)
{
    WorkbookParts parts = workbookParts({R"(<row r="1"><c r="A1" t="inlineStr"><is><t>چک</t></is></c></row>)"});
    const QString text = QString::fromUtf8(parts["xl/worksheets/sheet1.xml"]);
    QByteArray le("\xFF\xFE", 2);
    le.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    parts["xl/worksheets/sheet1.xml"] = le;
    EXPECT_EQ(cellsOf(XlsxPackage::decode(zipParts(parts), ExcelConfig())), QString::fromUtf8("چک"));
}

TEST(XlsxXmlScannerTest, MalformedXmlIsRefused)
{
    const QByteArray cell = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>%1</t></is></c></row>)";
    auto inText = [&](const char *t) { return QByteArray(cell).replace("%1", t); };
    const std::vector<std::pair<const char *, QByteArray>> cases = {
        {"entity that is not predefined", inText("&nbsp;")},
        {"entity without its semicolon", inText("a &amp b")},
        {"reference to NUL", inText("&#0;")},
        {"reference to a surrogate", inText("&#xD800;")},
        {"reference beyond Unicode", inText("&#x110000;")},
        {"reference that is no number", inText("&#x12G;")},
        {"end tag of another element", R"(<row r="1"><c r="A1"><v>1</c></row>)"},
        {"element left open", R"(<row r="1"><c r="A1"><v>1</v></c>)"},
        {"tag cut off", R"(<row r="1"><c r="A1")"},
        {"attribute without quotes", R"(<row r=1></row>)"},
        {"'<' in an attribute", R"(<row r="<1"></row>)"},
        {"attributes run together", R"(<row r="1"s="2"></row>)"},
        {"unclosed comment", R"(<row r="1"><!-- </row>)"},
        {"unclosed CDATA", R"(<row r="1"><c r="A1" t="str"><v><![CDATA[x</v></c></row>)"},
        {"element inside a value", R"(<row r="1"><c r="A1"><v><b/>1</v></c></row>)"},
        {"plain cell closed by another end tag", R"(<row r="1"><c r="A1"><v>1</v></cc></row>)"},
        {"plain cell cut off before its end tag", R"(<row r="1"><c r="A1"><v>1</v></c)"},
        {"plain cell without its end tag", R"(<row r="1"><c r="A1"><v>1</v></row>)"},
        {"more attributes than allowed, in a cell of the plain form", [] {
             QByteArray x = R"(<row r="1"><c r="A1")";
             for (int i = 0; i < XlsxXmlScanner::maxAttributes; ++i)
                 x += " a" + QByteArray::number(i) + "=\"1\"";
             return x + "><v>1</v></c></row>";
         }()},
        {"nesting deeper than allowed", [] {
             QByteArray x;
             for (int i = 0; i < XlsxXmlScanner::maxDepth; ++i)
                 x += "<n>";
             for (int i = 0; i < XlsxXmlScanner::maxDepth; ++i)
                 x += "</n>";
             return x;
         }()},
    };
    for (const auto &[what, sheetData] : cases) {
        try {
            XlsxPackage::decode(zipParts(workbookParts({sheetData})), ExcelConfig());
            ADD_FAILURE() << what << ": read";
        } catch (const ExcelReadError &e) {
            EXPECT_EQ(e.kind(), ExcelReadError::Kind::malformed) << what;
        }
    }
    // Outside a root element: a second root, text, and nothing at all.
    for (const QByteArray part : {QByteArray("<a/><b/>"), QByteArray("<a/>text"), QByteArray("  "), QByteArray()}) {
        XlsxXmlScanner xml(part);
        EXPECT_THROW(
            while (xml.next() != XlsxXmlScanner::Token::end) {}, ExcelReadError)
            << part.constData();
    }
}

TEST(XlsxXmlScannerTest, EveryCutOfAPartEndsInAnErrorOrItsEnd)
{
    // A truncated part is refused wherever the cut falls, each prefix in a buffer of its own size.
    const QByteArray part = kSstOpen
                            + R"(<si><r><t xml:space="preserve">a &amp; b</t></r><rPh><t>x</t></rPh></si><!-- c --><si><t><![CDATA[d]]>&#x62A;</t></si></sst>)";
    for (qsizetype n = 0; n < part.size(); ++n) {
        const QByteArray prefix(part.constData(), n);
        XlsxXmlScanner xml(prefix);
        EXPECT_THROW(
            while (xml.next() != XlsxXmlScanner::Token::end) {}, ExcelReadError)
            << n;
    }
    XlsxXmlScanner whole(part);
    int strings = 0;
    while (whole.next() != XlsxXmlScanner::Token::end)
        strings += whole.isStart("si");
    EXPECT_EQ(strings, 2);
}
