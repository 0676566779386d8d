// The XML of sheets and shared strings as the workbook reader scans it: the forms writers use
// (entities, character references, self-closing cells, cells and rows without references, rich
// text, preserved blanks, prefixes, CDATA, UTF-16) read to the right cells, and malformed or
// hostile XML is refused with the reader's error, never read past its end.
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <random>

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

// Each cell of every sheet with its kind, so that an integer and the same floating number differ.
QString kindsAndCells(const std::vector<XlsxSheetData> &sheets)
{
    QStringList out;
    for (const XlsxSheetData &sheet : sheets) {
        QStringList rows;
        for (const auto &row : sheet.rows) {
            QStringList cells;
            for (const XlsxCell &c : row) {
                switch (c.kind) {
                case XlsxCell::Kind::empty: cells << QString(); break;
                case XlsxCell::Kind::integer: cells << "i" + QString::number(c.integer); break;
                case XlsxCell::Kind::floating: cells << "f" + QString::number(c.number, 'g', 17); break;
                case XlsxCell::Kind::boolean: cells << (c.flag ? "bTRUE" : "bFALSE"); break;
                case XlsxCell::Kind::text: cells << "t" + c.text; break;
                case XlsxCell::Kind::formula: cells << "=" + c.text; break;
                case XlsxCell::Kind::date: cells << "d" + c.text; break;
                }
            }
            rows << cells.join(',');
        }
        out << sheet.name + ":" + rows.join('|');
    }
    return out.join('\n');
}

// The sheet data with a prefix on every element name: a form the in-place readers of plain
// markup leave alone, so the sheet is read token by token.
QByteArray prefixed(const QByteArray &sheetData)
{
    static const QRegularExpression element(QStringLiteral("<(/?)(row|c|v|f|is|t|r|rPh)([\\s>/])"));
    return QString::fromUtf8(sheetData).replace(element, QStringLiteral("<\\1x:\\2\\3")).toUtf8();
}

const QByteArray kDateStyles =
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="1">)"
    R"(<numFmt numFmtId="164" formatCode="yyyy/mm/dd"/></numFmts><cellXfs count="4"><xf numFmtId="0"/>)"
    R"(<xf numFmtId="14"/><xf numFmtId="3"/><xf numFmtId="164"/></cellXfs></styleSheet>)";

// Shared strings s0 ... s19.
QByteArray twentySharedStrings()
{
    QByteArray sst = kSstOpen;
    for (int i = 0; i < 20; ++i)
        sst += "<si><t>s" + QByteArray::number(i) + "</t></si>";
    return sst + "</sst>";
}

// Rows of cells in every form a writer may use, the same for the same seed: kinds, styles (1 and
// 3 show dates), references written or left out, sparse rows and columns, attributes in any
// order, prefixed and single-quoted attributes, blanks and comments between elements, and forms
// that make a reader of plain markup give up on one cell and take up the next.
QByteArray variedSheetData(unsigned seed, int rows)
{
    std::mt19937 random(seed);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    auto number = [](qint64 n) { return QByteArray::number(n); };
    QByteArray xml;
    int row = 0;
    for (int r = 0; r < rows; ++r) {
        const bool skip = pick(6) == 0;
        row += skip ? 2 + pick(3) : 1;
        xml += "<row";
        if (skip || pick(8) != 0)
            xml += " r=\"" + number(row) + "\"";
        if (pick(2))
            xml += " spans=\"1:9\"";
        if (pick(3) == 0)
            xml += " x14ac:dyDescent=\"0.25\"";
        if (pick(20) == 0) {
            xml += "/>"; // a row with no cells
            continue;
        }
        xml += ">";
        int column = -1;
        const int cells = 1 + pick(8);
        for (int k = 0; k < cells; ++k) {
            const bool gap = pick(5) == 0;
            column += gap ? 2 + pick(3) : 1;
            QByteArray ref;
            for (int c = column + 1; c > 0; c = (c - 1) / 26)
                ref.prepend(char('A' + (c - 1) % 26));
            ref += number(row);
            QByteArray attributes;
            if (gap || pick(10) != 0)
                attributes += " r=\"" + ref + "\"";
            QByteArray value, type, style, content;
            switch (pick(14)) {
            case 0: type = "s"; value = number(pick(20)); break;
            case 1: value = number(pick(1000)); break;
            case 2: value = number(qint64(pick(1'000'000)) * 1'000'003); break; // past nine digits
            case 3: value = QByteArray(pick(2) ? "-" : "") + number(pick(100)) + "." + number(pick(1000)); break;
            case 4: value = pick(2) ? "1.5E-3" : "000123"; break;
            case 5: type = "b"; value = number(pick(2)); break;
            case 6: type = "str"; value = pick(2) ? QByteArray("متن") : "a&amp;b"; break;
            case 7: type = "inlineStr"; content = "<is><t>inline " + number(pick(100)) + "</t></is>"; break;
            case 8: content = "<f>SUM(A1:A" + number(row) + ")</f><v>" + number(pick(50)) + "</v>"; break;
            case 9: style = number(1 + 2 * pick(2)); value = number(40000 + pick(9000)); break; // a date
            case 10: style = "2"; value = number(pick(100000)); break;
            case 11: type = "n"; value = number(pick(70)); break;
            case 12: type = "e"; value = "#N/A"; break;
            default: content = "-"; break; // no value: self-closing
            }
            if (!style.isEmpty())
                attributes += " s=\"" + style + "\"";
            if (!type.isEmpty())
                attributes += " t=\"" + type + "\"";
            switch (pick(24)) { // the forms a reader of plain markup gives up on or reads otherwise
            case 0: attributes.replace('"', '\''); break;
            case 1: attributes += " cm=\"1\""; break;
            case 2: attributes.prepend(" x:vm=\"1\""); break;
            case 3: attributes.replace("=", " = "); break;
            case 4: attributes += " note=\"" + QByteArray(60, 'n') + "\""; break;
            case 5: attributes.replace(" r=\"" + ref, " r=\"&#" + number(ref[0]) + ";" + ref.mid(1)); break;
            case 6: xml += "\n  "; break;
            case 7: xml += "<!-- a note -->"; break;
            case 8: if (!value.isEmpty() && type.isEmpty()) value = " " + value + " "; break;
            case 9: if (type == "str") value = QByteArray(70, 'w'); break;
            case 10: if (!value.isEmpty()) value = "<![CDATA[" + value + "]]>"; break;
            case 11: attributes += "\t"; break;
            default: break;
            }
            if (content == "-")
                xml += "<c" + attributes + "/>";
            else if (!content.isEmpty())
                xml += "<c" + attributes + ">" + content + "</c>";
            else
                xml += "<c" + attributes + "><v>" + value + "</v></c>";
        }
        xml += "</row>";
    }
    // A row given again after later ones, and a cell given twice.
    xml += "<row r=\"2\"><c r=\"K2\"><v>7</v></c><c r=\"K2\" t=\"b\"><v>1</v></c></row>";
    return xml;
}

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

TEST(XlsxXmlScannerTest, PlainMarkupReadsAsTokenByToken)
{
    // Sheets of every form read to the same cells as the same sheets with prefixed element names,
    // which are read token by token: the in-place readers of plain markup take most cells of the
    // first, and give up part-way on the forms they leave to the token reader.
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        const QByteArray data = variedSheetData(seed, 300);
        const QByteArray shared = twentySharedStrings();
        const QByteArray date1904 = seed % 2 ? QByteArray() : QByteArray(R"(<workbookPr date1904="1"/>)");
        const QByteArray shortSheet = variedSheetData(seed + 100, 3); // mostly within the readers' reach of its end
        const auto plain = XlsxPackage::decode(zipParts(workbookParts({data, shortSheet}, shared, kDateStyles, date1904)), ExcelConfig());
        const auto tokens = XlsxPackage::decode(
            zipParts(workbookParts({prefixed(data), prefixed(shortSheet)}, shared, kDateStyles, date1904)), ExcelConfig());
        ASSERT_GT(plain.at(0).rows.size(), 300u) << seed;
        EXPECT_EQ(kindsAndCells(plain), kindsAndCells(tokens)) << seed;
    }
}

TEST(XlsxXmlScannerTest, PlainMarkupIsRefusedAsTokenByToken)
{
    // A fault in a cell or row read in place is refused as the token reader refuses it, with the
    // same error, wherever in a long sheet it stands (here ahead of a hundred good rows).
    QByteArray goodRows;
    for (int r = 3; r < 103; ++r)
        goodRows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\" s=\"2\" t=\"s\"><v>1</v></c></row>";
    ExcelConfig narrow;
    narrow.maxColumns = 3;
    ExcelConfig fewRows;
    fewRows.maxRows = 50;
    ExcelConfig fewCells;
    fewCells.maxCells = 40;
    ExcelConfig shortTexts;
    shortTexts.maxStringLength = 4;
    struct Case {
        const char *what;
        QByteArray row2;
        ExcelConfig config;
    };
    const std::vector<Case> cases = {
        {"a reference to another row", R"(<row r="2"><c r="A3"><v>1</v></c></row>)", {}},
        {"a reference with no digits", R"(<row r="2"><c r="A"><v>1</v></c></row>)", {}},
        {"a reference to row zero", R"(<row r="2"><c r="A0"><v>1</v></c></row>)", {}},
        {"a cell beyond the allowed width", R"(<row r="2"><c r="D2"><v>1</v></c></row>)", narrow},
        {"a cell without a reference beyond the allowed width", R"(<row r="2"><c r="C2"><v>1</v></c><c><v>2</v></c></row>)", narrow},
        {"a shared string out of range", R"(<row r="2"><c r="A2" t="s"><v>20</v></c></row>)", {}},
        {"an unknown type", R"(<row r="2"><c r="A2" t="q"><v>1</v></c></row>)", {}},
        {"a number that is none", R"(<row r="2"><c r="A2"><v>12a</v></c></row>)", {}},
        {"a date out of range", R"(<row r="2"><c r="A2" s="1"><v>99999999</v></c></row>)", {}},
        {"a value longer than allowed", R"(<row r="2"><c r="A2"><v>12345</v></c></row>)", shortTexts},
        {"row zero", R"(<row r="0"><c><v>1</v></c></row>)", {}},
        {"a row past the last", R"(<row r="1048577"><c><v>1</v></c></row>)", {}},
        {"a row not closed", R"(<row r="2"><c r="A2"><v>1</v></c></c>)", {}},
        {"a cell not closed", R"(<row r="2"><c r="A2"><v>1</v></row>)", {}},
        {"attributes run together", R"(<row r="2"><c r="A2"s="1"><v>1</v></c></row>)", {}},
        {"too many rows", "", fewRows},
        {"too many cells", "", fewCells},
    };
    for (const Case &c : cases) {
        const QByteArray data = c.row2 + goodRows;
        std::string plainError, tokenError;
        ExcelReadError::Kind plainKind{}, tokenKind{};
        for (const bool tokens : {false, true}) {
            try {
                XlsxPackage::decode(zipParts(workbookParts({tokens ? prefixed(data) : data}, twentySharedStrings(), kDateStyles)), c.config);
                ADD_FAILURE() << c.what << (tokens ? ", token by token" : ", plain") << ": read";
            } catch (const ExcelReadError &e) {
                (tokens ? tokenError : plainError) = e.what();
                (tokens ? tokenKind : plainKind) = e.kind();
            }
        }
        EXPECT_EQ(plainError, tokenError) << c.what;
        EXPECT_EQ(plainKind, tokenKind) << c.what;
    }
}
