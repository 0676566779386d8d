// The workbook reader: cell kinds and their conversion, header matching by title, the size, row
// and inflation limits, and hostile workbooks that must be refused with the read error.
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>
#include <gtest/gtest.h>

#include "excel/excel_group_exchange.h"
#include "excel/excel_reader.h"
#include "excel/excel_writer.h"
#include "generated/l10n.h"
#include "core/excel/workbook_builder.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// Fixture that loads the "fa" string table before each test and restores "en" after it, so titles
// and expected messages come from the same table as S::current(). The helpers below build the XML
// of sheet rows for the cheque model.
class ExcelReaderTest : public ::testing::Test {
protected:
    void SetUp() override { S::load(QStringLiteral("fa")); }
    // S::load is a static call, so the loaded table outlives the test; putting "en" back keeps
    // later tests from seeing the "fa" one.
    void TearDown() override { S::load(QStringLiteral("en")); }

    // Reads a workbook from memory with the cheque model's columns, validator and builder. A
    // default-constructed config gives the standard limits; tests that pass their own config lower
    // the caps.
    Result<std::vector<ExcelSheet<ChequeExcelModel>>> readCheques(const QByteArray &bytes, ExcelConfig config = {})
    {
        return ExcelReader<ChequeExcelModel>(config).readBytes(bytes, ChequeExcelModel::excelColumns(),
                                                               ChequeExcelModel::validate, ChequeExcelModel::fromJson);
    }
    // Three inline-string title cells in columns A, B and C of the given row, for price, date and
    // offset. For example, row 1 gives cells A1, B1 and C1.
    static QByteArray chequeHeader(int row = 1)
    {
        const QByteArray r = QByteArray::number(row);
        return "<row r=\"" + r + "\">" + inlineCell(("A" + r).constData(), "مبلغ چک")
               + inlineCell(("B" + r).constData(), "تاریخ چک") + inlineCell(("C" + r).constData(), "تاریخ مبدأ چک")
               + "</row>";
    }
    // Price goes in column A as a number cell; date and offset go in B and C as inline text. The
    // default values make a row that passes validation, as the 3000-row read shows.
    static QByteArray chequeRow(int row, const QByteArray &price = "1500000", const QString &date = "1402/03/07",
                                const QString &offset = "1402/01/01")
    {
        const QByteArray r = QByteArray::number(row);
        return "<row r=\"" + r + "\">" + numberCell(("A" + r).constData(), price)
               + inlineCell(("B" + r).constData(), date) + inlineCell(("C" + r).constData(), offset) + "</row>";
    }
    // Header in row 1 and data in rows 2 to dataRows + 1. For example, chequeSheet(2) spans rows 1
    // to 3 and holds 9 cells.
    static QByteArray chequeSheet(int dataRows)
    {
        QByteArray xml = chequeHeader();
        for (int i = 0; i < dataRows; ++i)
            xml += chequeRow(i + 2);
        return xml;
    }
};

// The package with one field of a part's central directory entry rewritten: the CRC-32 (offset 16)
// or the uncompressed size (offset 24) it states.
QByteArray withStatedField(QByteArray zip, const QByteArray &part, int offset, quint32 value)
{
    // Walks each central directory signature; searching again from at + 4 moves past the current
    // match.
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4)) {
        const auto *b = reinterpret_cast<const uchar *>(zip.constData() + at);
        // The name length is the little-endian 16-bit field at bytes 28 and 29 of the entry, and
        // the name itself starts at byte 46.
        const int nameLength = b[28] | (b[29] << 8);
        if (zip.mid(at + 46, nameLength) != part)
            continue;
        // Writes the value little-endian into the four bytes at the offset. Only this central
        // directory copy changes; the local header keeps the original value, so the two now
        // disagree.
        for (int i = 0; i < 4; ++i)
            zip[at + offset + i] = char((value >> (8 * i)) & 0xFF);
        return zip;
    }
    // Throwing makes a wrong part name fail the test loudly instead of handing back an unchanged
    // package.
    throw std::runtime_error("no such part");
}

} // namespace

// The five columns differ only in type and in the fourth field. With that field set, as in dd,
// text that does not parse reads as 0.0 instead of being refused.
TEST(ExcelCastTest, ConversionTableByCellKindAndColumnType)
{
    const ExcelColumn d{"k", "t", ExcelColumnType::doubleType, false, {}};
    const ExcelColumn dd{"k", "t", ExcelColumnType::doubleType, true, {}};
    const ExcelColumn i{"k", "t", ExcelColumnType::intType, false, {}};
    const ExcelColumn b{"k", "t", ExcelColumnType::boolType, false, {}};
    const ExcelColumn t{"k", "t", ExcelColumnType::textType, false, {}};
    using R = ExcelReaderBase;
    EXPECT_EQ(R::castCellFromString(d, "12.5"), std::optional<ExcelValue>(12.5));
    EXPECT_EQ(R::castCellFromString(d, "1,500,000"), std::nullopt); // separators do not parse
    EXPECT_EQ(R::castCellFromString(dd, "1,500,000"), std::optional<ExcelValue>(0.0));
    EXPECT_EQ(R::castCellFromString(d, "-"), std::nullopt);
    EXPECT_EQ(R::castCellFromString(dd, "-"), std::optional<ExcelValue>(0.0));
    EXPECT_EQ(R::castCellFromString(i, "42"), std::optional<ExcelValue>(qint64(42)));
    // For a flag column read from text, only "excel has value" gives true; other text such as
    // "yes" gives false, not a refusal.
    EXPECT_EQ(R::castCellFromString(b, "excel has value"), std::optional<ExcelValue>(true));
    EXPECT_EQ(R::castCellFromString(b, "yes"), std::optional<ExcelValue>(false));
    // "-" is the export's mark for no value, so a text column reads it as absent.
    EXPECT_EQ(R::castCellFromString(t, "-"), std::nullopt);
    EXPECT_EQ(R::castCellFromDouble(i, -7.0), std::optional<ExcelValue>(qint64(-7)));
    EXPECT_EQ(R::castCellFromDouble(i, 2.5), std::nullopt); // no silent cut of a fraction
    // A double becomes text with its fraction shown, so 1402.0 reads as "1402.0", while the
    // integer 1402 on the next-but-two line reads as "1402".
    EXPECT_EQ(R::castCellFromDouble(t, 1402), std::optional<ExcelValue>(QString("1402.0")));
    EXPECT_EQ(R::castCellFromDouble(b, 1.0), std::optional<ExcelValue>(true));
    EXPECT_EQ(R::castCellFromInteger(d, 3), std::optional<ExcelValue>(3.0));
    EXPECT_EQ(R::castCellFromInteger(t, 1402), std::optional<ExcelValue>(QString("1402")));
    // Flags are refused by number columns but turn into the text "false" or "true" in a text
    // column.
    EXPECT_EQ(R::castCellFromBoolean(i, true), std::nullopt); // a flag is no number
    EXPECT_EQ(R::castCellFromBoolean(d, true), std::nullopt);
    EXPECT_EQ(R::castCellFromBoolean(t, false), std::optional<ExcelValue>(QString("false")));
}

TEST_F(ExcelReaderTest, ReadsSharedInlineRichAndDateStyledCellsPlacedByReference)
{
    // Shared strings (one with rich runs and a phonetic run), a sparse row whose cells come out of
    // order, a date cell styled with a built-in date format, and an empty third sheet.
    const QByteArray shared =
        R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>مبلغ چک</t></si>)"
        R"(<si><r><t>تاریخ </t></r><r><t>چک</t></r><rPh><t>x</t></rPh></si><si><t>1402/01/01</t></si></sst>)";
    // The cellXfs list is indexed from 0, so s="1" on B3 picks the second xf, whose numFmtId 14 is
    // a built-in date format.
    const QByteArray styles =
        R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="14"/></cellXfs></styleSheet>)";
    // Row 2 is absent, and in row 3 C3 comes before A3; values are placed by their cell reference,
    // not by their order in the XML.
    const QByteArray sheet = R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>)"
                             + inlineCell("C1", "Cheque offset date") // the other language's title
                             + R"(</row><row r="3"><c r="C3" t="s"><v>2</v></c><c r="A3"><v>2500000.5</v></c>)"
                               R"(<c r="B3" s="1"><v>45074</v></c></row>)";
    // The shared-string entry at index 1 joins its two runs and leaves out the phonetic run,
    // giving the date title. The third sheet body is empty, so it yields a sheet with no rows.
    const auto result = readCheques(zipParts(workbookParts({chequeSheet(1), sheet, ""}, shared, styles)));
    ASSERT_TRUE(result.isOk()) << result.failure().message().toStdString();
    ASSERT_EQ(result.value().size(), 3u);
    EXPECT_EQ(result.value()[1].name, "Sheet2");
    // Row 2 of the second sheet holds nothing and is no record: a blank line is not an error.
    ASSERT_EQ(result.value()[1].rows.size(), 1u);
    const ChequeExcelModel &m = result.value()[1].rows[0];
    EXPECT_EQ(m.price, 2500000.5);
    EXPECT_EQ(m.date, "2023/05/28"); // serial 45074 shown with a date style
    EXPECT_EQ(m.offset, "1402/01/01");
    EXPECT_TRUE(result.value()[2].rows.empty());
    EXPECT_EQ(result.value()[2].name, "Sheet3");
}

// The titles are permuted, so B2's 700 is read as the price because B1 holds the price title.
TEST_F(ExcelReaderTest, ColumnsAreReadUnderTheirTitlesWhateverTheirOrder)
{
    const QByteArray sheet = "<row r=\"1\">" + inlineCell("A1", "تاریخ مبدأ چک") + inlineCell("B1", "مبلغ چک")
                             + inlineCell("C1", "تاریخ چک") + "</row><row r=\"2\">" + inlineCell("A2", "1402/01/01")
                             + numberCell("B2", "700") + inlineCell("C2", "1402/05/09") + "</row>";
    const auto result = readCheques(zipParts(workbookParts({sheet})));
    ASSERT_TRUE(result.isOk()) << result.failure().message().toStdString();
    const ChequeExcelModel &m = result.value()[0].rows.at(0);
    EXPECT_EQ(m.price, 700.0);
    EXPECT_EQ(m.date, "1402/05/09");
    EXPECT_EQ(m.offset, "1402/01/01");
}

TEST_F(ExcelReaderTest, RowsAreRefusedWithTheValidatorsFirstMessage)
{
    // Row 2: price 0 and a bad date: the price message wins. Row 3 is bad too but comes later.
    const QByteArray sheet = chequeHeader() + chequeRow(2, "0", "1402/07/31") + chequeRow(3, "5", "1402/13/01");
    const auto result = readCheques(zipParts(workbookParts({sheet})));
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.failure().message(), S::current().invalidPriceAtRow(2));

    // Price and date are valid here, so only the offset check fails.
    const auto offset = readCheques(zipParts(workbookParts({chequeHeader() + chequeRow(2, "5", "1402/06/31", "1402/13/01")})));
    EXPECT_EQ(offset.failure().message(), S::current().invalidOffsetAtRow(2));
}

TEST_F(ExcelReaderTest, AnEmptyDateOrOffsetCellIsNamedEmptyNotInvalid)
{
    // An absent cell, and "-" (what the export writes for no value), are empty; the checks run
    // offset, date, price, the last failing one naming the row.
    struct Case {
        const char *why;
        QByteArray row;
        QString message;
    };
    // Builds row 2 from exactly the given cells, with no default values filled in.
    const auto bare = [](const QByteArray &cells) { return "<row r=\"2\">" + cells + "</row>"; };
    // The checks run offset, then date, then price, and the last one that fails names the row.
    // With date "-" and no offset, both are empty, so the date message wins. With an empty date
    // and price 0, the price message wins.
    const Case cases[] = {
        {"no offset cell", bare(numberCell("A2", "5") + inlineCell("B2", "1402/03/07")), S::current().emptyOffsetAtRow(2)},
        {"offset -", chequeRow(2, "5", "1402/03/07", "-"), S::current().emptyOffsetAtRow(2)},
        {"no date cell", bare(numberCell("A2", "5") + inlineCell("C2", "1402/01/01")), S::current().emptyDateAtRow(2)},
        {"date - and no offset", bare(numberCell("A2", "5") + inlineCell("B2", "-")), S::current().emptyDateAtRow(2)},
        {"empty date, price 0", bare(numberCell("A2", "0") + inlineCell("C2", "1402/01/01")), S::current().invalidPriceAtRow(2)},
        {"bad offset stays invalid", chequeRow(2, "5", "1402/03/07", "1402/13/01"), S::current().invalidOffsetAtRow(2)},
    };
    for (const Case &c : cases) {
        const auto result = readCheques(zipParts(workbookParts({chequeHeader() + c.row})));
        ASSERT_TRUE(result.isFailure()) << c.why;
        EXPECT_EQ(result.failure().message(), c.message) << c.why;
    }
    // Invoices: an empty date cell.
    const QByteArray invoice = "<row r=\"1\">" + inlineCell("A1", "مبلغ فاکتور") + inlineCell("B1", "تاریخ فاکتور")
                               + inlineCell("C1", "مدت تسویه") + "</row><row r=\"2\">" + numberCell("A2", "9")
                               + numberCell("C2", "30") + "</row>";
    // The invoice reader uses its default config; B2 is missing, so the date cell is empty.
    const auto factors = ExcelReader<FactorExcelModel>().readBytes(zipParts(workbookParts({invoice})),
                                                                   FactorExcelModel::excelColumns(),
                                                                   FactorExcelModel::validate, FactorExcelModel::fromJson);
    ASSERT_TRUE(factors.isFailure());
    EXPECT_EQ(factors.failure().message(), S::current().emptyDateAtRow(2));
}

TEST_F(ExcelReaderTest, RowLimitCountsDataRowsNotTheHeader)
{
    // 3000 data rows under a header pass, so the header does not count against the limit, and the
    // 3001st data row is refused.
    const auto full = readCheques(zipParts(workbookParts({chequeSheet(3000)})));
    ASSERT_TRUE(full.isOk()) << full.failure().message().toStdString();
    EXPECT_EQ(full.value()[0].rows.size(), 3000u);

    const auto over = readCheques(zipParts(workbookParts({chequeSheet(3001)})));
    ASSERT_TRUE(over.isFailure());
    EXPECT_EQ(over.failure().message(), ExcelConfig::tooManyRowsText);

    // One value far down the sheet is refused before any row is allocated.
    const QByteArray far = chequeHeader() + R"(<row r="1048576"><c r="A1048576"><v>1</v></c></row>)";
    // A single far reference fails with the row-limit message, not the read error, so the row
    // number itself is checked against the limit.
    EXPECT_EQ(readCheques(zipParts(workbookParts({far}))).failure().message(), ExcelConfig::tooManyRowsText);
}

// readFile refuses a file larger than 2,000,000 bytes; a file of exactly that size is read.
TEST_F(ExcelReaderTest, FileSizeLimitIsCheckedBeforeReading)
{
    QTemporaryDir dir;
    const QByteArray base = zipParts(workbookParts({chequeSheet(2)}));
    // Pad with a stored part so the file is exactly the limit, then one byte over.
    auto padded = [&](qint64 target) {
        qint64 pad = target - base.size() - 200;
        for (int i = 0; i < 5; ++i) {
            WorkbookParts p = workbookParts({chequeSheet(2)});
            p["pad.bin"] = QByteArray(qsizetype(pad), 'x');
            // Stored without compression, so each pad byte adds exactly one byte to the zip. The
            // extra part is not listed in the workbook, and the read at the limit still succeeds.
            const QByteArray z = zipParts(p, true);
            if (z.size() == target)
                return z;
            pad += target - z.size();
        }
        return QByteArray();
    };
    for (const auto &[size, ok] : {std::pair<qint64, bool>{2'000'000, true}, {2'000'001, false}}) {
        const QByteArray bytes = padded(size);
        ASSERT_EQ(bytes.size(), size);
        const QString path = dir.filePath(QString::number(size) + ".xlsx");
        // The bytes go to a real file because the size limit is exercised through readFile.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        const auto result = ExcelReader<ChequeExcelModel>().readFile(path, ChequeExcelModel::excelColumns(),
                                                                     ChequeExcelModel::validate, ChequeExcelModel::fromJson);
        EXPECT_EQ(result.isOk(), ok) << size;
        if (!ok)
            EXPECT_EQ(result.failure().message(), "سایز فایل بیش از حد مجاز");
    }
}

TEST_F(ExcelReaderTest, HostileWorkbooksAreRefusedWithTheReadError)
{
    const QByteArray header = chequeHeader();
    // A zip bomb: 33 MB of spaces inside the sheet compress to a few kilobytes.
    WorkbookParts bomb = workbookParts({header + QByteArray(33 * 1024 * 1024, ' ')});
    // 200,001 empty shared-string entries make a small part with a very large table.
    QByteArray hugeShared = R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
    for (int i = 0; i < 200'001; ++i)
        hugeShared += "<si><t/></si>";
    hugeShared += "</sst>";
    // The workbook part declares nested entities in a document type declaration; b expands to
    // eight copies of a.
    const QByteArray entities =
        R"(<?xml version="1.0"?><!DOCTYPE lol [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;">]>)"
        R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheets><sheet name="&b;" r:id="rId1"/></sheets></workbook>)";
    WorkbookParts dtd = workbookParts({header});
    dtd["xl/workbook.xml"] = entities;
    // An empty list gives a workbook whose sheets element has no entries.
    WorkbookParts noSheets = workbookParts({});
    const QByteArray good = zipParts(workbookParts({chequeSheet(5)}));
    const QByteArray sheetPart = "xl/worksheets/sheet1.xml";
    // The uncompressed size of the sheet part, built exactly as in good, so stating one byte more
    // or less than this breaks the match.
    const quint32 sheetSize = quint32(workbookParts({chequeSheet(5)}).at(sheetPart).size());

    // Every case here must give the generic read error. This covers a formula even with a cached
    // value, a flag in the number column, a second row 1 with an unknown title, a value in a
    // column with no title, a cell in column XFD, and a sheet part that is still referenced by the
    // workbook but absent from the zip.
    const std::vector<std::pair<const char *, QByteArray>> cases = {
        {"zip bomb", zipParts(bomb)},
        {"truncated", good.left(good.size() / 2)},
        {"not a zip", QByteArray("PK\x03\x04 this is not a workbook")},
        {"empty file", QByteArray()},
        {"no sheets", zipParts(noSheets)},
        {"document type declaration", zipParts(dtd)},
        {"huge shared-string table", zipParts(workbookParts({header}, hugeShared))},
        {"shared string out of range", zipParts(workbookParts({header + R"(<row r="2"><c r="A2" t="s"><v>9</v></c></row>)"}))},
        {"text in the amount", zipParts(workbookParts({header + chequeRow(2).replace("<v>1500000</v>", "<v>x</v>")}))},
        {"word in the amount", zipParts(workbookParts({header + "<row r=\"2\">" + inlineCell("A2", "abc") + inlineCell("B2", "1402/01/01") + inlineCell("C2", "1402/01/01") + "</row>"}))},
        {"flag in the amount", zipParts(workbookParts({header + R"(<row r="2"><c r="A2" t="b"><v>1</v></c>)" + inlineCell("B2", "1402/01/01") + inlineCell("C2", "1402/01/01") + "</row>"}))},
        {"formula in the amount", zipParts(workbookParts({header + R"(<row r="2"><c r="A2"><f>B2*2</f><v>4</v></c>)" + inlineCell("B2", "1402/01/01") + inlineCell("C2", "1402/01/01") + "</row>"}))},
        {"unknown title", zipParts(workbookParts({header + "<row r=\"1\">" + inlineCell("D1", "Notes") + "</row>"}))},
        {"value without a title", zipParts(workbookParts({header + chequeRow(2) + R"(<row r="3"><c r="E3"><v>1</v></c></row>)"}))},
        {"cell beyond the column cap", zipParts(workbookParts({header + R"(<row r="2"><c r="XFD2"><v>1</v></c></row>)"}))},
        {"overlong text", zipParts(workbookParts({header + "<row r=\"2\">" + inlineCell("B2", QString(40'000, 'x')) + "</row>"}))},
        {"broken XML", zipParts(workbookParts({header + "<row r=\"2\"><c r=\"A2\"><v>1</c></row>"}))},
        // A part must inflate to exactly the size it states, with the checksum it states.
        {"checksum that does not match", withStatedField(good, sheetPart, 16, 0x12345678)},
        {"part larger than it states", withStatedField(good, sheetPart, 24, sheetSize - 1)},
        {"part smaller than it states", withStatedField(good, sheetPart, 24, sheetSize + 1)},
        {"missing sheet part", [] { auto p = workbookParts({"<row/>"}); p.erase("xl/worksheets/sheet1.xml"); return zipParts(p); }()},
    };
    for (const auto &[what, bytes] : cases) {
        const auto result = readCheques(bytes);
        ASSERT_TRUE(result.isFailure()) << what;
        EXPECT_EQ(result.failure().message(), ExcelConfig::readErrorText) << what;
    }
}

// Each sheet holds about 900,000 bytes. Two sheets stay under the 2,000,000 total, while three go
// over it although each part is below the 1,000,000 per-part cap.
TEST_F(ExcelReaderTest, InflationCapCountsEveryPartTogether)
{
    // Three sheets, each under the per-part cap, together over the total one.
    ExcelConfig config;
    config.maxPartBytes = 1'000'000;
    config.maxTotalBytes = 2'000'000;
    const QByteArray sheet = chequeHeader() + QByteArray(900'000, ' ');
    EXPECT_TRUE(readCheques(zipParts(workbookParts({sheet, sheet})), config).isOk());
    EXPECT_EQ(readCheques(zipParts(workbookParts({sheet, sheet, sheet})), config).failure().message(),
              ExcelConfig::readErrorText);
}

// chequeSheet(2) has 3 rows of 3 cells, which is 9 cells and within the cap of 10. chequeSheet(3)
// has 12, so it is refused with the read error.
TEST_F(ExcelReaderTest, CellCapBoundsTheWholeWorkbook)
{
    ExcelConfig config;
    config.maxCells = 10;
    EXPECT_TRUE(readCheques(zipParts(workbookParts({chequeSheet(2)})), config).isOk()); // 9 cells
    EXPECT_EQ(readCheques(zipParts(workbookParts({chequeSheet(3)})), config).failure().message(),
              ExcelConfig::readErrorText);
}

TEST(ExcelDateTest, DateStylesAndSerials)
{
    EXPECT_TRUE(XlsxPackage::isDateFormatCode("yyyy/mm/dd"));
    // A locale prefix and a trailing ";@" section still count as a date format, while colour tags,
    // literal text and General do not.
    EXPECT_TRUE(XlsxPackage::isDateFormatCode("[$-429]yyyy/mm/dd;@"));
    EXPECT_FALSE(XlsxPackage::isDateFormatCode("#,##0 \"ریال\""));
    EXPECT_FALSE(XlsxPackage::isDateFormatCode("General"));
    EXPECT_FALSE(XlsxPackage::isDateFormatCode("0.00[Red]"));
    EXPECT_EQ(XlsxPackage::serialDateText(45074, false), "2023/05/28");
    // The fraction 0.75 is a time of day and is dropped from the date text.
    EXPECT_EQ(XlsxPackage::serialDateText(45074.75, false), "2023/05/28");
    EXPECT_EQ(XlsxPackage::serialDateText(1, false), "1900/01/01");
    // With the second argument true, counting starts from 1904, so serial 0 is 1904/01/01, while
    // in the other system serial 1 is 1900/01/01.
    EXPECT_EQ(XlsxPackage::serialDateText(0, true), "1904/01/01");
}
