// Groups through workbooks: the writer's chunks and zip, day texts in both calendars, exporting
// every cheque or invoice row and importing it back in either interface language, and an import
// that fails halfway storing nothing.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

#include "excel/excel_group_exchange.h"
#include "excel/excel_reader.h"
#include "excel/excel_writer.h"
#include "generated/l10n.h"
#include "utils/korvel_utils.h"
#include "core/database/dao/group_fixture.h"

using namespace korvel;
using namespace korvel::test;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Name and bytes of every entry of a zip file.
std::vector<std::pair<QString, QByteArray>> zipEntries(const QString &path)
{
    std::vector<std::pair<QString, QByteArray>> out;
    int error = 0;
    zip_t *z = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &error);
    if (!z)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        out.emplace_back(QString::fromUtf8(st.name), data);
    }
    zip_discard(z);
    return out;
}

qint64 jalaliDay(int y, int m, int d)
{
    return KorvelUtils::get12OfDay(JalaliDate(y, m, d).startOfDayMsecs());
}

} // namespace

TEST(ExcelDateTextTest, ReadsJalaliAndGregorianDayTexts)
{
    struct Case {
        const char *text;
        std::optional<JalaliDate> day;
    };
    const Case cases[] = {
        {"1402/3/7", JalaliDate(1402, 3, 7)},
        {"1402/03/07", JalaliDate(1402, 3, 7)},
        {"1402/03/07/extra", JalaliDate(1402, 3, 7)},
        {"۱۴۰۲/۰۳/۰۷", JalaliDate(1402, 3, 7)},
        {"2023/05/28", JalaliDate(1402, 3, 7)}, // the English export's Gregorian form
        {"1403/12/30", JalaliDate(1403, 12, 30)}, // a leap Esfand
        {"1402/12/30", std::nullopt},
        {"1402/07/31", std::nullopt},
        {"1402/13/01", std::nullopt},
        {"2023/02/29", std::nullopt},
        {"1402/03", std::nullopt},
        {"1402.0", std::nullopt},
        {" 1402 / 3 / 7 ", JalaliDate(1402, 3, 7)},
        {"1402/03/07x", std::nullopt},
        {"1402//07", std::nullopt},
        {"99999999/1/1", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExcelDateText::parse(QString::fromUtf8(c.text)), c.day) << c.text;
    EXPECT_EQ(ExcelDateText::format(jalaliDay(1402, 3, 7), "fa"), "1402/03/7");
    EXPECT_EQ(ExcelDateText::format(jalaliDay(1402, 3, 7), "en"), "2023/05/28");
}

TEST(ExcelWriterTest, SixThousandAndOneRowsMakeThreeNumberedWorkbooksInOneZip)
{
    S::load(QStringLiteral("en"));
    QTemporaryDir dir;
    const std::vector<ExcelColumn> layout = ChequeExcelModel::excelColumns();
    std::vector<ExcelRow> rows;
    for (int i = 0; i < 6001; ++i)
        rows.push_back({{ExcelCell::number(i + 1), ExcelCell::text(QString("2024/01/01")), ExcelCell::text(std::nullopt)}});
    const Result<QString> file = ExcelWriter("Export_Check1402037.xlsx", dir.path()).exportRows(layout, rows, "Cheques List");
    ASSERT_TRUE(file.isOk()) << file.failure().message().toStdString();
    EXPECT_EQ(QFileInfo(file.value()).fileName(), "Export_Check1402037.zip");
    const auto entries = zipEntries(file.value());
    ASSERT_EQ(entries.size(), 3u);
    const std::size_t expected[] = {3000, 3000, 1};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(entries[i].first, QString("Export_Check1402037%1.xlsx").arg(i + 1));
        EXPECT_FALSE(QFile::exists(dir.filePath(entries[i].first))); // zipped, then removed
        const auto sheets = XlsxPackage::decode(entries[i].second, ExcelConfig());
        ASSERT_EQ(sheets.size(), 1u);
        EXPECT_EQ(sheets[0].name, "Cheques List");
        EXPECT_EQ(sheets[0].rows.size(), expected[i] + 1);
        // A text cell without a value is written as "-".
        EXPECT_EQ(sheets[0].rows.back()[2].text, "-");
    }
    // The sheet reads right to left in both languages.
    QTemporaryDir one;
    rows.resize(3000);
    const Result<QString> single = ExcelWriter("Export_Check1402037", one.path()).exportRows(layout, rows, "Cheques List");
    ASSERT_TRUE(single.isOk());
    EXPECT_EQ(QFileInfo(single.value()).fileName(), "Export_Check1402037.xlsx");
    bool rtl = false;
    for (const auto &[name, data] : zipEntries(single.value()))
        if (name.startsWith("xl/worksheets/"))
            rtl = data.contains("rightToLeft=\"1\"");
    EXPECT_TRUE(rtl);

    const Result<QString> none = ExcelWriter("Empty", one.path()).exportRows(layout, {}, "x");
    ASSERT_TRUE(none.isFailure());
    EXPECT_EQ(none.failure().message(), S::current().somethingWentWrong());
}

class ExcelExchangeTest : public GroupDaoTest {
protected:
    void TearDown() override
    {
        S::load(QStringLiteral("en"));
        GroupDaoTest::TearDown();
    }
    Result<std::vector<QString>> importCheques(const QString &file)
    {
        const auto sheets = ExcelReader<ChequeExcelModel>().readFile(file, ChequeExcelModel::excelColumns(),
                                                                     ChequeExcelModel::validate, ChequeExcelModel::fromJson);
        if (sheets.isFailure())
            return sheets.failure();
        return ExcelGroupImporter::storeChequeSheets(sheets.value(), 3.0);
    }
    Result<std::vector<QString>> importFactors(const QString &file)
    {
        const auto sheets = ExcelReader<FactorExcelModel>().readFile(file, FactorExcelModel::excelColumns(),
                                                                     FactorExcelModel::validate, FactorExcelModel::fromJson);
        if (sheets.isFailure())
            return sheets.failure();
        return ExcelGroupImporter::storeFactorSheets(sheets.value());
    }
    SqlRows rowsOf(const QString &table, const QString &groupColumn, const QString &group)
    {
        return db->select(QStringLiteral("SELECT * FROM \"%1\" WHERE \"%2\" = ? ORDER BY rowid").arg(table, groupColumn),
                          {group});
    }
    QTemporaryDir out;
};

TEST_F(ExcelExchangeTest, ChequesRoundTripInBothLanguagesEitherWay)
{
    // An advanced group (each cheque its own offset) and one that counts from the group's date.
    addChequeGroup("adv", "A", [](auto &g) { g.isAdvanced = true; });
    addChequeGroup("plain", "B", [](auto &g) { g.offsetDate = std::optional<qint64>(jalaliDay(1402, 1, 1)); });
    struct Cheque {
        const char *group;
        double price;
        qint64 date, offset;
    };
    const Cheque cheques[] = {{"adv", 1500000, jalaliDay(1402, 3, 7), jalaliDay(1402, 2, 1)},
                              {"adv", 2750000.5, jalaliDay(1403, 12, 30), jalaliDay(1403, 6, 31)},
                              {"plain", 990, jalaliDay(1404, 1, 1), jalaliDay(1399, 5, 5)}};
    int n = 0;
    for (const Cheque &c : cheques) {
        auto row = CheckDetailsEntityCompanion::insert();
        row.uuid = QString("c%1").arg(++n);
        row.checkGroupId = QString(c.group);
        row.price = c.price;
        row.date = c.date;
        row.offsetDate = c.offset;
        BaseDao<CheckDetailsEntityTable>(db).insertOne(row);
    }
    // What a plain group's cheque carries is the group's offset, not its own.
    const qint64 expectedOffsets[] = {cheques[0].offset, cheques[1].offset, jalaliDay(1402, 1, 1)};

    for (const char *exportLang : {"fa", "en"}) {
        for (const char *importLang : {"fa", "en"}) {
            S::load(QString(exportLang));
            const auto exported = ExcelGroupExporter::exportAllCheques(out.path(), exportLang, now);
            ASSERT_TRUE(exported.isOk()) << exported.failure().message().toStdString();
            ASSERT_EQ(exported.value().outcome, ExcelGroupExporter::Outcome::written);
            S::load(QString(importLang));
            const auto imported = importCheques(exported.value().file);
            ASSERT_TRUE(imported.isOk()) << exportLang << importLang << imported.failure().message().toStdString();
            ASSERT_EQ(imported.value().size(), 1u);
            const QString group = imported.value()[0];
            const SqlRow g = raw("CheckGroups", group);
            EXPECT_EQ(g[u"name"], SqlValue(QString(exportLang) == "fa" ? QString("لیست چک ها") : QString("Cheques List")));
            EXPECT_EQ(g.integer(u"is_advanced"), 1);
            EXPECT_EQ(g[u"imported_from"], SqlValue(QString("excel")));
            const SqlRows rows = rowsOf("CheckDetails", "check_group_id", group);
            ASSERT_EQ(rows.size(), 3u);
            for (std::size_t i = 0; i < 3; ++i) {
                EXPECT_EQ(std::get<double>(rows[i][u"price"]), cheques[i].price) << exportLang << importLang << i;
                EXPECT_EQ(rows[i].integer(u"date"), cheques[i].date) << exportLang << importLang << i;
                EXPECT_EQ(rows[i].integer(u"offset_date"), expectedOffsets[i]) << exportLang << importLang << i;
            }
            // The imported group is exported next time too; drop it so each pass sees the same.
            db->customStatement("DELETE FROM \"CheckDetails\" WHERE \"check_group_id\" = ?", {group});
            db->customStatement("DELETE FROM \"CheckGroups\" WHERE \"uuid\" = ?", {group});
        }
    }
}

TEST_F(ExcelExchangeTest, InvoiceTermsRoundTripDailyAndMonthly)
{
    addInvoiceGroup("g", "G");
    addInvoice("g", "f1", 4000000, jalaliDay(1402, 6, 31), 45);
    addInvoice("g", "f2", 120.25, jalaliDay(1403, 7, 1), 3);
    db->customStatement("UPDATE \"InvoiceDetails\" SET \"settlement_type\" = 'monthly' WHERE \"uuid\" = 'f2'");

    for (const char *exportLang : {"fa", "en"}) {
        for (const char *importLang : {"fa", "en"}) {
            S::load(QString(exportLang));
            const auto exported = ExcelGroupExporter::exportAllFactors(out.path(), exportLang, now);
            ASSERT_TRUE(exported.isOk()) << exported.failure().message().toStdString();
            S::load(QString(importLang));
            const auto imported = importFactors(exported.value().file);
            ASSERT_TRUE(imported.isOk()) << exportLang << importLang << imported.failure().message().toStdString();
            const SqlRows rows = rowsOf("InvoiceDetails", "invoice_group_id", imported.value().at(0));
            ASSERT_EQ(rows.size(), 2u);
            EXPECT_EQ(std::get<double>(rows[0][u"price"]), 4000000.0);
            EXPECT_EQ(rows[0].integer(u"date"), jalaliDay(1402, 6, 31));
            EXPECT_EQ(rows[0].integer(u"settlement_duration"), 45);
            EXPECT_EQ(rows[0][u"settlement_type"], SqlValue(QString("daily")));
            EXPECT_EQ(std::get<double>(rows[1][u"price"]), 120.25);
            EXPECT_EQ(rows[1].integer(u"date"), jalaliDay(1403, 7, 1));
            EXPECT_EQ(rows[1].integer(u"settlement_duration"), 3);
            EXPECT_EQ(rows[1][u"settlement_type"], SqlValue(QString("monthly")));
            db->customStatement("DELETE FROM \"InvoiceDetails\" WHERE \"invoice_group_id\" = ?", {imported.value()[0]});
            db->customStatement("DELETE FROM \"InvoiceGroups\" WHERE \"uuid\" = ?", {imported.value()[0]});
        }
    }
}

TEST_F(ExcelExchangeTest, AFullChunkOfThreeThousandChequesReadsBack)
{
    addChequeGroup("g", "G");
    std::vector<CheckDetailsEntityCompanion> rows;
    for (int i = 0; i < 3000; ++i) {
        auto c = CheckDetailsEntityCompanion::insert();
        c.uuid = QString("c%1").arg(i);
        c.checkGroupId = QString("g");
        c.price = 1000.0 + i;
        c.date = jalaliDay(1403, 1 + i % 12, 1 + i % 29);
        rows.push_back(c);
    }
    BaseDao<CheckDetailsEntityTable>(db).insertMany(rows);
    S::load(QStringLiteral("fa"));
    const auto exported = ExcelGroupExporter::exportAllCheques(out.path(), "fa", now);
    ASSERT_TRUE(exported.isOk());
    EXPECT_TRUE(exported.value().file.endsWith(".xlsx")); // one workbook, not a zip
    const auto imported = importCheques(exported.value().file);
    ASSERT_TRUE(imported.isOk()) << imported.failure().message().toStdString();
    EXPECT_EQ(count("CheckDetails", QString("check_group_id = '%1'").arg(imported.value().at(0))), 3000);
}

TEST_F(ExcelExchangeTest, AWorkbookThatFailsHalfwayStoresNothing)
{
    // The second sheet's second cheque cannot be stored.
    db->customStatement("CREATE TRIGGER refuse BEFORE INSERT ON \"CheckDetails\" WHEN NEW.\"price\" = 13 "
                        "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    std::vector<ExcelSheet<ChequeExcelModel>> sheets = {
        {"Sheet1", {{10, "1402/01/02", "1402/01/01"}}},
        {"Sheet2", {{11, "1402/01/02", "1402/01/01"}, {13, "1402/01/03", "1402/01/01"}}},
    };
    QSignalSpy changed(&ImportedGroupsRevision::instance(), &ImportedGroupsRevision::chequeGroupsChanged);
    const quint64 before = ImportedGroupsRevision::instance().chequeGroupsRevision();
    const auto failed = ExcelGroupImporter::storeChequeSheets(sheets, 2.0);
    ASSERT_TRUE(failed.isFailure());
    EXPECT_TRUE(failed.failure().message().contains("refused by the test"));
    EXPECT_EQ(count("CheckGroups"), 0);
    EXPECT_EQ(count("CheckDetails"), 0);
    EXPECT_EQ(changed.count(), 0);

    sheets[1].rows[1].price = 14;
    const auto stored = ExcelGroupImporter::storeChequeSheets(sheets, 2.0);
    ASSERT_TRUE(stored.isOk());
    ASSERT_EQ(stored.value().size(), 2u);
    EXPECT_EQ(raw("CheckGroups", stored.value()[0])[u"name"], SqlValue(QString("Sheet1")));
    EXPECT_EQ(raw("CheckGroups", stored.value()[1])[u"name"], SqlValue(QString("Sheet2")));
    EXPECT_EQ(std::get<double>(raw("CheckGroups", stored.value()[1])[u"interest_percent"]), 2.0);
    EXPECT_EQ(count("CheckDetails"), 3);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(ImportedGroupsRevision::instance().chequeGroupsRevision(), before + 1);
}

TEST_F(ExcelExchangeTest, ExportWithoutGroupsOrWithoutRows)
{
    S::load(QStringLiteral("en"));
    const auto none = ExcelGroupExporter::exportAllCheques(out.path(), "en", now);
    ASSERT_TRUE(none.isOk());
    EXPECT_EQ(none.value().outcome, ExcelGroupExporter::Outcome::noGroups);
    addInvoiceGroup("g", "G");
    const auto empty = ExcelGroupExporter::exportAllFactors(out.path(), "en", now);
    ASSERT_TRUE(empty.isFailure());
    EXPECT_EQ(empty.failure().message(), "Something went wrong");
    EXPECT_TRUE(QDir(out.path()).isEmpty());
}

TEST(ExcelImportModelTest, InvoiceTermUnitAndRequiredValues)
{
    EXPECT_EQ(FactorExcelModel::settlementTypeFromText("ماه"), SettlementPeriodEnum::monthly);
    EXPECT_EQ(FactorExcelModel::settlementTypeFromText("Month"), SettlementPeriodEnum::monthly);
    EXPECT_EQ(FactorExcelModel::settlementTypeFromText("روز"), SettlementPeriodEnum::daily);
    EXPECT_EQ(FactorExcelModel::settlementTypeFromText(""), SettlementPeriodEnum::daily);
    EXPECT_EQ(FactorExcelModel::settlementTypeFromText("weekly"), std::nullopt);
    // Three columns suffice; a required value missing gives no record.
    const ExcelValueMap three = {{"price", 5.0}, {"date", QString("1402/01/01")}, {"settlementDuration", qint64(2)}};
    ASSERT_TRUE(FactorExcelModel::fromJson(three));
    EXPECT_EQ(FactorExcelModel::fromJson(three)->settlementType, SettlementPeriodEnum::daily);
    ExcelValueMap missing = three;
    missing.erase("settlementDuration");
    EXPECT_FALSE(FactorExcelModel::fromJson(missing));
    ExcelValueMap unknownUnit = three;
    unknownUnit["settlementType"] = QString("fortnight");
    EXPECT_FALSE(FactorExcelModel::fromJson(unknownUnit));
}

TEST(ExcelImportModelTest, ChequeOffsetIsCheckedInEveryRow)
{
    // A sheet's rows mostly share one offset text, whose check is kept from row to row; a text
    // changed after its check, or another text, is checked again.
    const QString offset = QStringLiteral("1402/01/01");
    const ChequeExcelModel first{5, QStringLiteral("1402/02/02"), offset};
    EXPECT_TRUE(ChequeExcelModel::validate(first, 2).first);
    EXPECT_TRUE(ChequeExcelModel::validate(first, 3).first);
    QString changed = offset;
    changed.replace(5, 2, QStringLiteral("13"));
    const auto refused = ChequeExcelModel::validate({5, QStringLiteral("1402/02/02"), changed}, 4);
    EXPECT_EQ(refused, std::make_pair(false, S::current().invalidOffsetAtRow(4)));
    QString own = QStringLiteral("1402/03/03");
    EXPECT_TRUE(ChequeExcelModel::validate({5, QStringLiteral("1402/02/02"), own}, 5).first);
    own[6] = u'0'; // "1402/00/03", changed in place after its check
    EXPECT_EQ(ChequeExcelModel::validate({5, QStringLiteral("1402/02/02"), own}, 6),
              std::make_pair(false, S::current().invalidOffsetAtRow(6)));
}
