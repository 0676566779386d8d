// Groups through workbooks: the writer's chunks and zip, day texts in both calendars, exporting
// every cheque or invoice row and importing it back in either interface language, and an import
// that fails halfway storing nothing.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>
#include <zip.h>

#include "calculators/cheque_raas_calculator.h"
#include "calculators/factor_raas_calculator.h"
#include "database/dao/check_group_dao.h"
#include "database/dao/invoice_group_dao.h"
#include "excel/excel_group_exchange.h"
#include "excel/excel_reader.h"
#include "excel/excel_writer.h"
#include "generated/l10n.h"
#include "utils/korvel_utils.h"
#include "core/database/dao/group_fixture.h"
#include "core/excel/workbook_builder.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// Name and bytes of every entry of a zip file.
std::vector<std::pair<QString, QByteArray>> zipEntries(const QString &path)
{
    std::vector<std::pair<QString, QByteArray>> out;
    int error = 0;
    // When the archive cannot be opened the list comes back empty, so a caller's entry-count
    // assertion is what reports the problem.
    zip_t *z = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &error);
    if (!z)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        // The buffer is sized from the entry's uncompressed size in its stat, so a single
        // zip_fread fills it whole.
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        out.emplace_back(QString::fromUtf8(st.name), data);
    }
    // The archive was opened read-only, so zip_discard closes it without writing anything back.
    zip_discard(z);
    return out;
}

qint64 jalaliDay(int y, int m, int d)
{
    // Every expected date in these tests goes through this one conversion, so a Jalali day becomes
    // the same millisecond value that the rows store and that ExcelDateText::format takes.
    return KorvelUtils::get12OfDay(JalaliDate(y, m, d).startOfDayMsecs());
}

} // namespace

TEST(ExcelDateTextTest, ReadsJalaliAndGregorianDayTexts)
{
    struct Case {
        const char *text;
        std::optional<JalaliDate> day;
    };
    // Each text is paired with the day it should parse to, or nullopt for a refusal. Leading
    // zeros, Persian digits, spaces around the parts and a trailing extra part are all accepted.
    // Junk glued to a part is refused, as in "1402/03/07x". 1403 has an Esfand 30 and 1402 does
    // not. The seventh month has only 30 days, so 1402/07/31 is refused. A year of 2023 is read as
    // Gregorian and lands on the same day as 1402/3/7.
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
    // Each failure is streamed with its input text, so a mismatch names the case that caused it.
    for (const Case &c : cases)
        EXPECT_EQ(ExcelDateText::parse(QString::fromUtf8(c.text)), c.day) << c.text;
    // Written at full width in both calendars, so that texts sort as their days.
    EXPECT_EQ(ExcelDateText::format(jalaliDay(1402, 3, 7), "fa"), "1402/03/07");
    // Month and day are zero-padded to two digits, so Jalali 1406/1/2 is written as "1406/01/02".
    EXPECT_EQ(ExcelDateText::format(jalaliDay(1406, 1, 2), "fa"), "1406/01/02");
    // The "en" form writes the Gregorian day. Jalali 1402/10/11 crosses into the next Gregorian
    // year and becomes 2024/01/01.
    EXPECT_EQ(ExcelDateText::format(jalaliDay(1402, 3, 7), "en"), "2023/05/28");
    EXPECT_EQ(ExcelDateText::format(jalaliDay(1402, 10, 11), "en"), "2024/01/01");
}

TEST(ExcelWriterTest, SixThousandAndOneRowsMakeThreeNumberedWorkbooksInOneZip)
{
    // The empty-export check below compares against S::current(), so the language is fixed here.
    S::load(QStringLiteral("en"));
    QTemporaryDir dir;
    // The rows fill the first three columns of the cheque layout: a number, a date text and a text
    // with no value.
    const std::vector<ExcelColumn> layout = ChequeExcelModel::excelColumns();
    std::vector<ExcelRow> rows;
    // 6001 rows at 3000 per workbook give two full workbooks and a third holding one row.
    for (int i = 0; i < 6001; ++i)
        rows.push_back({{ExcelCell::number(i + 1), ExcelCell::text(QString("2024/01/01")), ExcelCell::text(std::nullopt)}});
    // The given name ends in ".xlsx", but with more than one workbook the result is a zip with the
    // same stem, as checked just below.
    const Result<QString> file = ExcelWriter("Export_Check1402037.xlsx", dir.path()).exportRows(layout, rows, "Cheques List");
    ASSERT_TRUE(file.isOk()) << file.failure().message().toStdString();
    EXPECT_EQ(QFileInfo(file.value()).fileName(), "Export_Check1402037.zip");
    const auto entries = zipEntries(file.value());
    ASSERT_EQ(entries.size(), 3u);
    const std::size_t expected[] = {3000, 3000, 1};
    for (std::size_t i = 0; i < 3; ++i) {
        // Workbook numbers start at 1 and are appended straight to the stem with no separator, for
        // example "Export_Check14020371.xlsx".
        EXPECT_EQ(entries[i].first, QString("Export_Check1402037%1.xlsx").arg(i + 1));
        EXPECT_FALSE(QFile::exists(dir.filePath(entries[i].first))); // zipped, then removed
        // Each entry is decoded from its bytes in memory; the workbook files themselves no longer
        // exist on disk.
        const auto sheets = XlsxPackage::decode(entries[i].second, ExcelConfig());
        ASSERT_EQ(sheets.size(), 1u);
        EXPECT_EQ(sheets[0].name, "Cheques List");
        // The extra row is the header.
        EXPECT_EQ(sheets[0].rows.size(), expected[i] + 1);
        // A text cell without a value is written as "-".
        EXPECT_EQ(sheets[0].rows.back()[2].text, "-");
    }
    // The sheet reads right to left in both languages.
    QTemporaryDir one;
    // Exactly 3000 rows fit one workbook, so the writer returns a lone .xlsx. A name given without
    // an extension also gets ".xlsx".
    rows.resize(3000);
    const Result<QString> single = ExcelWriter("Export_Check1402037", one.path()).exportRows(layout, rows, "Cheques List");
    ASSERT_TRUE(single.isOk());
    EXPECT_EQ(QFileInfo(single.value()).fileName(), "Export_Check1402037.xlsx");
    bool rtl = false;
    // rtl ends up holding the result for the last worksheet part found; this workbook has only
    // one.
    for (const auto &[name, data] : zipEntries(single.value()))
        if (name.startsWith("xl/worksheets/"))
            rtl = data.contains("rightToLeft=\"1\"");
    EXPECT_TRUE(rtl);

    // An export with no rows at all is a failure that carries the generic message of the loaded
    // language.
    const Result<QString> none = ExcelWriter("Empty", one.path()).exportRows(layout, {}, "x");
    ASSERT_TRUE(none.isFailure());
    EXPECT_EQ(none.failure().message(), S::current().somethingWentWrong());
}

// GroupDaoTest supplies db, now, and the addChequeGroup/addCheque/raw/count helpers that the tests
// below use.
class ExcelExchangeTest : public GroupDaoTest {
protected:
    void TearDown() override
    {
        // Tests switch S between "fa" and "en"; going back to English keeps the next test from
        // inheriting whichever language was loaded last.
        S::load(QStringLiteral("en"));
        GroupDaoTest::TearDown();
    }
    Result<std::vector<QString>> importCheques(const QString &file)
    {
        const auto groups = ExcelGroupWorkbook::readCheques(file);
        if (groups.isFailure())
            return groups.failure();
        // The 3.0 percent is used only where the workbook gives none. The plain-workbook test sees
        // 2.5 stored this way, while the round trip expects every described group's own percent
        // back.
        return ExcelGroupImporter::storeChequeGroups(groups.value(), 3.0);
    }
    Result<std::vector<QString>> importFactors(const QString &file)
    {
        const auto groups = ExcelGroupWorkbook::readFactors(file);
        if (groups.isFailure())
            return groups.failure();
        return ExcelGroupImporter::storeFactorGroups(groups.value());
    }
    SqlRows rowsOf(const QString &table, const QString &groupColumn, const QString &group)
    {
        // Table and column names are spliced in as quoted identifiers and the group id is bound.
        // Ordering by rowid returns rows in insertion order, which rows[0] and rows[1] in the
        // invoice test rely on.
        return db->select(QStringLiteral("SELECT * FROM \"%1\" WHERE \"%2\" = ? ORDER BY rowid").arg(table, groupColumn),
                          {group});
    }
    // Exports land in this per-test folder, which some tests require to be empty afterwards.
    QTemporaryDir out;
};

namespace {

// A seeded ledger of cheque and invoice groups as a user builds them: repeated and empty names,
// Persian texts, colours, groups with no rows, advanced groups and groups counting from their own
// start date (a few without one), amounts with cents, monthly and daily terms.
void addRandomLedger(const std::shared_ptr<AppDatabase> &db, std::mt19937 &rng, int groups)
{
    // The repeated "Ali", the empty name, the comma and parentheses, and the very long Persian
    // name all test how group names survive as sheet and group texts.
    const QString names[] = {"علی رضایی", "Ali", "Ali", "گروه ۱۴۰۵", "", "Supplier, North (2)",
                             "یک نام بسیار بلند برای گروهی که در نام برگه جا نمی شود"};
    const QString texts[] = {"", "پرداخت اقساطی", "line one\nline two", "note"};
    // pick(n) yields 0 to n-1 by modulo. Because the caller seeds rng, every call happens in the
    // same order and the ledger comes out identical on each run.
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    // Days stop at 29 so that every month, Esfand of a common year included, is valid; years run
    // from 1400 to 1406.
    auto someDay = [&] { return jalaliDay(1400 + pick(7), 1 + pick(12), 1 + pick(29)); };
    // Whole cents from 1 to 900,000,000, divided by 100, give amounts from 0.01 to 9,000,000.00.
    auto amount = [&] { return double(1 + pick(900'000'000)) / 100.0; };
    // What both kinds of group and of row have.
    auto describe = [&](auto &group, const QString &id) {
        group.uuid = id;
        group.name = names[pick(7)];
        group.payee = texts[pick(4)];
        group.description = texts[pick(4)];
        // The colour is picked from the first eight ColorTagType values by index, 0 to 7.
        group.colorId = enumAt<ColorTagType>(std::size_t(pick(8)));
        // The label is either a text or an empty string, never nullopt. expectSameGroup compares
        // labels with value_or(""), so an empty label and a missing one count as equal.
        group.colorLabel = std::optional<QString>(pick(2) ? QString("برچسب") : QString());
        group.importedFrom = ImportFormType::none;
    };
    // About one group in ten has no rows; the rest have 1 to 9.
    auto rowCount = [&] { return pick(10) == 0 ? 0 : 1 + pick(9); };
    auto fill = [&](auto &row, const QString &id, int r) {
        // Row ids take the form "<group id>-<index>", for example "cg5-2".
        row.uuid = QString("%1-%2").arg(id).arg(r);
        row.price = amount();
        row.date = someDay();
        row.description = texts[pick(4)];
    };
    for (int g = 0; g < groups; ++g) {
        const QString id = QString("cg%1").arg(g);
        auto group = CheckGroupsEntityCompanion::insert();
        describe(group, id);
        group.isAdvanced = pick(2) == 0;
        // About one group in ten has no percent; the others get 0.0 to 5.9 in steps of a tenth.
        group.interestPercent = pick(10) == 0 ? std::optional<double>() : std::optional<double>(double(pick(60)) / 10.0);
        // About one group in eight counts without its own start date.
        group.offsetDate = pick(8) == 0 ? std::optional<qint64>() : std::optional<qint64>(someDay());
        BaseDao<CheckGroupsEntityTable>(db).insertOne(group);
        // rows is drawn once as the loop starts, so the row count is not redrawn on every
        // iteration.
        for (int r = 0, rows = rowCount(); r < rows; ++r) {
            auto c = CheckDetailsEntityCompanion::insert();
            fill(c, id, r);
            c.checkGroupId = id;
            c.offsetDate = someDay();
            BaseDao<CheckDetailsEntityTable>(db).insertOne(c);
        }

        // Invoice groups share the cheque loop's index and use an "fg" prefix, so both tables
        // receive `groups` groups.
        const QString fid = QString("fg%1").arg(g);
        auto invoices = InvoiceGroupsEntityCompanion::insert();
        describe(invoices, fid);
        invoices.discardWeight = pick(2) == 0;
        BaseDao<InvoiceGroupsEntityTable>(db).insertOne(invoices);
        for (int r = 0, rows = rowCount(); r < rows; ++r) {
            auto f = InvoiceDetailsEntityCompanion::insert();
            fill(f, fid, r);
            f.invoiceGroupId = fid;
            f.settlementDuration = qint64(pick(120));
            // About one invoice in three is monthly; the rest are daily.
            f.settlementType = pick(3) == 0 ? SettlementPeriodEnum::monthly : SettlementPeriodEnum::daily;
            BaseDao<InvoiceDetailsEntityTable>(db).insertOne(f);
        }
    }
}

template <typename Group>
std::vector<Group> pickGroups(const std::vector<Group> &all, const std::vector<QString> &ids, QString Group::*id)
{
    // The output follows the order of ids, not of all, so result i lines up with the i-th imported
    // id. A missing id drops a group and a repeated id adds one twice; the callers' size
    // assertions catch both.
    std::vector<Group> out;
    for (const QString &wanted : ids)
        for (const Group &g : all)
            if (g.*id == wanted)
                out.push_back(g);
    return out;
}

// The fields both kinds of group have, and their rows' common ones, the same; false when the
// rows differ in number.
template <typename Group, typename Rows>
bool expectSameGroup(const Group &a, const Group &b, Rows Group::*rows, const std::string &at)
{
    // `at` is streamed with every expectation, so a failure names the pass and the group index.
    EXPECT_EQ(b.name, a.name) << at;
    EXPECT_EQ(b.payee, a.payee) << at;
    EXPECT_EQ(b.description, a.description) << at;
    EXPECT_EQ(b.colorId, a.colorId) << at;
    EXPECT_EQ(b.colorLabel.value_or(""), a.colorLabel.value_or("")) << at;
    const Rows &ra = a.*rows, &rb = b.*rows;
    EXPECT_EQ(rb.size(), ra.size()) << at;
    // Returning early keeps the row loop from indexing past the end of the shorter list.
    if (rb.size() != ra.size())
        return false;
    for (qsizetype r = 0; r < ra.size(); ++r) {
        EXPECT_EQ(rb[r].price, ra[r].price) << at;
        EXPECT_EQ(rb[r].date, ra[r].date) << at;
        EXPECT_EQ(rb[r].description, ra[r].description) << at;
    }
    return true;
}

} // namespace

TEST_F(ExcelExchangeTest, ALedgerExportedImportsBackAsTheSameGroupsWithTheSameRaasInEitherLanguage)
{
    // A fixed seed gives the same ledger on every run.
    std::mt19937 rng(20261215);
    // All the inserts run inside one transaction.
    db->transaction([&] { addRandomLedger(db, rng, 300); });
    const std::vector<ChequeGroupListModel> cheques = CheckGroupDao().getCheckGroupsWithChecks(std::nullopt, std::nullopt, true);
    const std::vector<FactorGroupListModel> factors =
        InvoiceGroupDao().getFactorGroupsWithFactors(std::nullopt, std::nullopt, true);
    // 300 groups of each kind stay below the row cap, so each export is a single workbook.
    ASSERT_EQ(cheques.size(), 300u);
    ASSERT_EQ(factors.size(), 300u);
    // The invoice calculations are compared under no rounding without the flag, and under rounding
    // up with it.
    const FactorRaasOptions optionSets[] = {{RoundType::none, false}, {RoundType::up, true}};

    // Each language reads its own export, and each reads the other's, so reading must not depend
    // on the interface language matching the workbook's.
    for (const auto &[exportLang, importLang] : {std::pair{"fa", "fa"}, {"en", "en"}, {"fa", "en"}, {"en", "fa"}}) {
        const std::string pass = std::string(exportLang) + "→" + importLang;
        // The export is written in the language loaded at that moment.
        S::load(QString(exportLang));
        const auto chequeFile = ExcelGroupExporter::exportAllCheques(out.path(), exportLang, now);
        const auto factorFile = ExcelGroupExporter::exportAllFactors(out.path(), exportLang, now);
        ASSERT_TRUE(chequeFile.isOk() && factorFile.isOk()) << pass;
        // Under the row cap the whole ledger is one workbook of each kind.
        ASSERT_TRUE(chequeFile.value().file.endsWith(".xlsx") && factorFile.value().file.endsWith(".xlsx")) << pass;
        // The reading language is switched only after both files have been written.
        S::load(QString(importLang));
        const auto chequeIds = importCheques(chequeFile.value().file);
        const auto factorIds = importFactors(factorFile.value().file);
        ASSERT_TRUE(chequeIds.isOk()) << pass << chequeIds.failure().message().toStdString();
        ASSERT_TRUE(factorIds.isOk()) << pass << factorIds.failure().message().toStdString();

        // The imported groups are picked out by the ids the import returned, in that order, so
        // backCheques[i] is the re-read twin of cheques[i].
        const auto backCheques = pickGroups(CheckGroupDao().getCheckGroupsWithChecks(std::nullopt, std::nullopt, true),
                                            chequeIds.value(), &ChequeGroupListModel::chequeGroupId);
        ASSERT_EQ(backCheques.size(), cheques.size()) << pass;
        // Mismatches are summed rather than asserted one by one, so a single count covers every
        // group under both rounding modes.
        int differentRaas = 0;
        for (std::size_t i = 0; i < cheques.size(); ++i) {
            const ChequeGroupListModel &a = cheques[i], &b = backCheques[i];
            const std::string at = pass + " cheque group " + std::to_string(i);
            if (!expectSameGroup(a, b, &ChequeGroupListModel::cheques, at))
                continue;
            EXPECT_EQ(b.interestPercent, a.interestPercent) << at;
            EXPECT_EQ(b.isAdvanced, a.isAdvanced) << at;
            // A missing group start date is compared as 0, so it must stay missing rather than
            // turn into some other day.
            EXPECT_EQ(b.offsetDate.value_or(0), a.offsetDate.value_or(0)) << at;
            // Row start dates are compared only for advanced groups.
            for (qsizetype r = 0; r < a.cheques.size() && a.isAdvanced; ++r)
                EXPECT_EQ(b.cheques[r].offsetDate, a.cheques[r].offsetDate) << at;
            for (RoundType round : {RoundType::none, RoundType::up}) {
                // The same calculation runs on the original and on the re-read group; any
                // difference in availability, head date, day count, sum or interest counts once.
                const ChequeRaasCalculator x(a, round), y(b, round);
                differentRaas += x.availability() != y.availability() || x.headDate() != y.headDate()
                                 || x.dayCount() != y.dayCount() || x.priceSum() != y.priceSum()
                                 || x.interest() != y.interest();
            }
        }
        EXPECT_EQ(differentRaas, 0) << pass;

        const auto backFactors = pickGroups(InvoiceGroupDao().getFactorGroupsWithFactors(std::nullopt, std::nullopt, true),
                                            factorIds.value(), &FactorGroupListModel::factorGroupId);
        ASSERT_EQ(backFactors.size(), factors.size()) << pass;
        differentRaas = 0;
        for (std::size_t i = 0; i < factors.size(); ++i) {
            const FactorGroupListModel &a = factors[i], &b = backFactors[i];
            const std::string at = pass + " invoice group " + std::to_string(i);
            if (!expectSameGroup(a, b, &FactorGroupListModel::invoices, at))
                continue;
            EXPECT_EQ(b.discardWeight, a.discardWeight) << at;
            for (qsizetype r = 0; r < a.invoices.size(); ++r) {
                EXPECT_EQ(b.invoices[r].settlementDuration, a.invoices[r].settlementDuration) << at;
                EXPECT_EQ(b.invoices[r].settlementType, a.invoices[r].settlementType) << at;
            }
            for (const FactorRaasOptions &options : optionSets) {
                const auto x = FactorRaasCalculator::fromInvoiceGroup(a, options);
                const auto y = FactorRaasCalculator::fromInvoiceGroup(b, options);
                differentRaas += x.availability() != y.availability() || x.headDate() != y.headDate()
                                 || x.dayCount() != y.dayCount() || x.priceSum() != y.priceSum();
            }
        }
        EXPECT_EQ(differentRaas, 0) << pass;

        // The imported groups would be exported next time too; drop them so each pass sees the same.
        db->transaction([&] {
            // Details go first, because their subquery needs the imported groups that the next
            // statement removes. The originals were stored with ImportFormType::none, so only
            // imported rows match 'excel'.
            db->customStatement("DELETE FROM \"CheckDetails\" WHERE \"check_group_id\" IN "
                                "(SELECT \"uuid\" FROM \"CheckGroups\" WHERE \"imported_from\" = 'excel')");
            db->customStatement("DELETE FROM \"CheckGroups\" WHERE \"imported_from\" = 'excel'");
            db->customStatement("DELETE FROM \"InvoiceDetails\" WHERE \"invoice_group_id\" IN "
                                "(SELECT \"uuid\" FROM \"InvoiceGroups\" WHERE \"imported_from\" = 'excel')");
            db->customStatement("DELETE FROM \"InvoiceGroups\" WHERE \"imported_from\" = 'excel'");
        });
    }
}

TEST_F(ExcelExchangeTest, ALedgerBeyondOneWorkbookIsSplitAtGroupsAndEachPartImportsBack)
{
    // Workbooks of at most five rows: groups of 3, 4 and 12 rows and an empty one.
    ExcelConfig small;
    // Five rows per workbook: the groups of 3 and 4 rows together would make 7, so they cannot
    // share one workbook.
    small.maxRows = 5;
    const int sizes[] = {3, 4, 12, 0};
    for (int g = 0; g < 4; ++g) {
        // Each group is advanced and every cheque has a start date.
        addChequeGroup(QString("g%1").arg(g), QString("Group %1").arg(g), [](auto &c) { c.isAdvanced = true; });
        for (int r = 0; r < sizes[g]; ++r) {
            auto c = CheckDetailsEntityCompanion::insert();
            c.uuid = QString("g%1-%2").arg(g).arg(r);
            c.checkGroupId = QString("g%1").arg(g);
            c.price = 100 + r;
            // Dates step through the months with r, so no two rows of a group share a day until
            // the twelfth.
            c.date = jalaliDay(1403, 1 + r % 12, 1);
            c.offsetDate = jalaliDay(1402, 1, 1);
            BaseDao<CheckDetailsEntityTable>(db).insertOne(c);
        }
    }
    S::load(QStringLiteral("en"));
    const auto exported = ExcelGroupExporter::exportAllCheques(out.path(), "en", now, small);
    ASSERT_TRUE(exported.isOk()) << exported.failure().message().toStdString();
    ASSERT_TRUE(exported.value().file.endsWith(".zip"));
    const auto entries = zipEntries(exported.value().file);
    // Groups are not split between workbooks. The group of 12 stays in one workbook across sheets
    // of 5, 5 and 2 rows.
    ASSERT_EQ(entries.size(), 4u); // [3], [4], [12 over three sheets], [the empty group]
    QStringList names;
    std::vector<int> rows;
    for (const auto &[name, data] : entries) {
        // Each entry is written to a file of its own because readCheques reads from a path.
        QFile part(out.filePath(name));
        ASSERT_TRUE(part.open(QIODevice::WriteOnly));
        part.write(data);
        part.close();
        const auto groups = ExcelGroupWorkbook::readCheques(part.fileName());
        ASSERT_TRUE(groups.isOk()) << name.toStdString() << groups.failure().message().toStdString();
        for (const auto &g : groups.value()) {
            names << g.info.name;
            rows.push_back(int(g.rows.size()));
        }
    }
    EXPECT_EQ(names, QStringList({"Group 0", "Group 1", "Group 2", "Group 3"}));
    // The group of 12 is read back as one group of 12 rows, not as three groups.
    EXPECT_EQ(rows, std::vector<int>({3, 4, 12, 0}));

    // A group no workbook can hold is named, and nothing is written.
    small.maxCells = 50; // room for the groups of 3 and 4 rows, not for the one of 12
    // A separate, empty folder is used so that any file left behind would show.
    QTemporaryDir none;
    const auto tooLarge = ExcelGroupExporter::exportAllCheques(none.path(), "en", now, small);
    ASSERT_TRUE(tooLarge.isFailure());
    // The message comes from the language that is loaded, "en" here, and names the group that does
    // not fit.
    EXPECT_EQ(tooLarge.failure().message(), S::current().excelGroupTooLarge("Group 2"));
    EXPECT_TRUE(QDir(none.path()).isEmpty());
}

TEST_F(ExcelExchangeTest, APlainWorkbookStillGivesOneGroupPerSheetAndAnUnlistedGroupCellItsOwnGroup)
{
    // Another program's workbook: the plain columns, two sheets, no groups sheet.
    S::load(QStringLiteral("fa"));
    // The header cells carry the three Persian column texts of the cheque layout, with no group
    // column.
    const QByteArray header = "<row r=\"1\">" + inlineCell("A1", "مبلغ چک") + inlineCell("B1", "تاریخ چک")
                              + inlineCell("C1", "تاریخ مبدأ چک") + "</row>";
    // Each row holds a numeric price, a date, a start date and, when given, a group text in column
    // D.
    auto row = [](int r, const char *price, const QString &group = {}) {
        const QByteArray n = QByteArray::number(r);
        QByteArray xml = "<row r=\"" + n + "\">" + numberCell(("A" + n).constData(), price)
                         + inlineCell(("B" + n).constData(), "1402/3/7") + inlineCell(("C" + n).constData(), "1402/01/01");
        if (!group.isEmpty())
            xml += inlineCell(("D" + n).constData(), group);
        return xml + "</row>";
    };
    // The first sheet has two rows; the second has only the header.
    const auto plain = ExcelGroupWorkbook::readCheques(zipParts(workbookParts({header + row(2, "10") + row(3, "20"), header})));
    ASSERT_TRUE(plain.isOk()) << plain.failure().message().toStdString();
    ASSERT_EQ(plain.value().size(), 2u);
    // Without a groups sheet, each sheet becomes a group named after the sheet.
    EXPECT_EQ(plain.value()[0].info.name, "Sheet1");
    EXPECT_EQ(plain.value()[0].rows.size(), 2u);
    EXPECT_FALSE(plain.value()[0].described);
    EXPECT_EQ(plain.value()[1].info.name, "Sheet2"); // a header-only sheet: a group without rows
    EXPECT_TRUE(plain.value()[1].rows.empty());
    // The second argument becomes the percent of these undescribed groups, as raw() shows next.
    const auto stored = ExcelGroupImporter::storeChequeGroups(plain.value(), 2.5);
    ASSERT_TRUE(stored.isOk());
    const SqlRow g = raw("CheckGroups", stored.value()[0]);
    // A group with no description of its own is stored as advanced.
    EXPECT_EQ(g.integer(u"is_advanced"), 1);
    EXPECT_EQ(std::get<double>(g[u"interest_percent"]), 2.5);

    // A group column a person filled in: rows gather by it across the sheet.
    const QByteArray withGroups = "<row r=\"1\">" + inlineCell("A1", "مبلغ چک") + inlineCell("B1", "تاریخ چک")
                                  + inlineCell("C1", "تاریخ مبدأ چک") + inlineCell("D1", "گروه") + "</row>"
                                  + row(2, "1", "X") + row(3, "2", "Y") + row(4, "3", "X") + row(5, "4");
    // Rows 2 and 4 name group X, row 3 names Y and row 5 names none, so X holds two rows. Here the
    // ungrouped row forms a group named after its sheet, listed last.
    const auto gathered = ExcelGroupWorkbook::readCheques(zipParts(workbookParts({withGroups})));
    ASSERT_TRUE(gathered.isOk()) << gathered.failure().message().toStdString();
    ASSERT_EQ(gathered.value().size(), 3u);
    EXPECT_EQ(gathered.value()[0].info.name, "X");
    EXPECT_EQ(gathered.value()[0].rows.size(), 2u);
    EXPECT_EQ(gathered.value()[1].info.name, "Y");
    EXPECT_EQ(gathered.value()[2].info.name, "Sheet1"); // the row without a group
}

TEST_F(ExcelExchangeTest, WorkbooksAppearOnlyWhenCompleteAndLeaveNoPartialFile)
{
    addChequeGroup("g", "G");
    addCheque("g", "c", 1000, jalaliDay(1403, 1, 1));
    // An older workbook of the same name is replaced whole, and nothing else is left in the folder.
    QFile old(out.filePath(ExcelGroupExporter::chequeBaseName("fa", now) + ".xlsx"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("half a workbook");
    old.close();
    S::load(QStringLiteral("fa"));
    const auto exported = ExcelGroupExporter::exportAllCheques(out.path(), "fa", now);
    ASSERT_TRUE(exported.isOk());
    EXPECT_EQ(exported.value().file, old.fileName());
    // Hidden files are listed as well, so no temporary or partial file may remain beside the
    // finished workbook.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(old).fileName()});
    // The old contents could not be read, so a readable result means the file was replaced whole.
    EXPECT_TRUE(ExcelGroupWorkbook::readCheques(exported.value().file).isOk());
}

TEST_F(ExcelExchangeTest, InvoiceTermsRoundTripDailyAndMonthly)
{
    addInvoiceGroup("g", "G");
    // 1402/6/31 is the last day of a 31-day month, and 120.25 checks that cents survive.
    addInvoice("g", "f1", 4000000, jalaliDay(1402, 6, 31), 45);
    addInvoice("g", "f2", 120.25, jalaliDay(1403, 7, 1), 3);
    // addInvoice stores daily terms, so the second invoice is switched to monthly directly in SQL.
    db->customStatement("UPDATE \"InvoiceDetails\" SET \"settlement_type\" = 'monthly' WHERE \"uuid\" = 'f2'");

    for (const char *exportLang : {"fa", "en"}) {
        for (const char *importLang : {"fa", "en"}) {
            S::load(QString(exportLang));
            const auto exported = ExcelGroupExporter::exportAllFactors(out.path(), exportLang, now);
            ASSERT_TRUE(exported.isOk()) << exported.failure().message().toStdString();
            S::load(QString(importLang));
            const auto imported = importFactors(exported.value().file);
            ASSERT_TRUE(imported.isOk()) << exportLang << importLang << imported.failure().message().toStdString();
            // rowsOf returns rows in insertion order, so rows[0] is the first invoice of the
            // workbook.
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
            // Removing the imported group leaves only the original group for the next pass's
            // export.
            db->customStatement("DELETE FROM \"InvoiceDetails\" WHERE \"invoice_group_id\" = ?", {imported.value()[0]});
            db->customStatement("DELETE FROM \"InvoiceGroups\" WHERE \"uuid\" = ?", {imported.value()[0]});
        }
    }
}

TEST_F(ExcelExchangeTest, AFullChunkOfThreeThousandChequesReadsBack)
{
    addChequeGroup("g", "G");
    std::vector<CheckDetailsEntityCompanion> rows;
    // Exactly 3000 cheques, the per-workbook cap seen in the writer test.
    for (int i = 0; i < 3000; ++i) {
        auto c = CheckDetailsEntityCompanion::insert();
        c.uuid = QString("c%1").arg(i);
        c.checkGroupId = QString("g");
        c.price = 1000.0 + i;
        c.date = jalaliDay(1403, 1 + i % 12, 1 + i % 29);
        rows.push_back(c);
    }
    // All rows go in with a single insertMany call.
    BaseDao<CheckDetailsEntityTable>(db).insertMany(rows);
    S::load(QStringLiteral("fa"));
    const auto exported = ExcelGroupExporter::exportAllCheques(out.path(), "fa", now);
    ASSERT_TRUE(exported.isOk());
    EXPECT_TRUE(exported.value().file.endsWith(".xlsx")); // one workbook, not a zip
    const auto imported = importCheques(exported.value().file);
    ASSERT_TRUE(imported.isOk()) << imported.failure().message().toStdString();
    // Every one of the 3000 rows lands under the one imported group.
    EXPECT_EQ(count("CheckDetails", QString("check_group_id = '%1'").arg(imported.value().at(0))), 3000);
}

TEST_F(ExcelExchangeTest, AWorkbookThatFailsHalfwayStoresNothing)
{
    // The second sheet's second cheque cannot be stored.
    db->customStatement("CREATE TRIGGER refuse BEFORE INSERT ON \"CheckDetails\" WHEN NEW.\"price\" = 13 "
                        "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
    // Each row gives a price, a date text and a start date text.
    std::vector<ExcelSheet<ChequeExcelModel>> sheets = {
        {"Sheet1", {{10, "1402/01/02", "1402/01/01"}}},
        {"Sheet2", {{11, "1402/01/02", "1402/01/01"}, {13, "1402/01/03", "1402/01/01"}}},
    };
    // The spy counts chequeGroupsChanged signals from the shared revision object.
    QSignalSpy changed(&ImportedGroupsRevision::instance(), &ImportedGroupsRevision::chequeGroupsChanged);
    const quint64 before = ImportedGroupsRevision::instance().chequeGroupsRevision();
    const auto failed = ExcelGroupImporter::storeChequeSheets(sheets, 2.0);
    ASSERT_TRUE(failed.isFailure());
    EXPECT_TRUE(failed.failure().message().contains("refused by the test"));
    // Not even Sheet1's group, stored before the failure, remains: the whole store is undone
    // together.
    EXPECT_EQ(count("CheckGroups"), 0);
    EXPECT_EQ(count("CheckDetails"), 0);
    // No signal goes out for a store that failed.
    EXPECT_EQ(changed.count(), 0);

    // 14 does not fire the trigger, so the same sheets now store.
    sheets[1].rows[1].price = 14;
    const auto stored = ExcelGroupImporter::storeChequeSheets(sheets, 2.0);
    ASSERT_TRUE(stored.isOk());
    ASSERT_EQ(stored.value().size(), 2u);
    EXPECT_EQ(raw("CheckGroups", stored.value()[0])[u"name"], SqlValue(QString("Sheet1")));
    EXPECT_EQ(raw("CheckGroups", stored.value()[1])[u"name"], SqlValue(QString("Sheet2")));
    // The second argument becomes each group's interest percent.
    EXPECT_EQ(std::get<double>(raw("CheckGroups", stored.value()[1])[u"interest_percent"]), 2.0);
    EXPECT_EQ(count("CheckDetails"), 3);
    // One successful store of two groups raises the revision once, and signals once.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(ImportedGroupsRevision::instance().chequeGroupsRevision(), before + 1);
}

TEST_F(ExcelExchangeTest, ExportWithoutGroupsOrWithoutRows)
{
    S::load(QStringLiteral("en"));
    const auto none = ExcelGroupExporter::exportAllCheques(out.path(), "en", now);
    ASSERT_TRUE(none.isOk());
    // Having no groups is not a failure; the outcome reports it.
    EXPECT_EQ(none.value().outcome, ExcelGroupExporter::Outcome::noGroups);
    // A group with no invoices gives an export with no rows, which fails.
    addInvoiceGroup("g", "G");
    const auto empty = ExcelGroupExporter::exportAllFactors(out.path(), "en", now);
    ASSERT_TRUE(empty.isFailure());
    // With "en" loaded, the generic message is expected as a literal English text.
    EXPECT_EQ(empty.failure().message(), "Something went wrong");
    // The failure leaves nothing in the folder.
    EXPECT_TRUE(QDir(out.path()).isEmpty());
}

// Workbooks are written several at a time; one that cannot be put in place, or a zip that cannot
// be written, fails the export, and none of the workbooks, finished or not, is left in the folder.
TEST(ExcelWriterTest, AWorkbookThatCannotBeWrittenLeavesNoneOfTheOthers)
{
    S::load(QStringLiteral("en"));
    std::vector<ExcelRow> rows;
    // 18000 rows make six workbooks of 3000 rows each.
    for (int i = 0; i < 6 * 3000; ++i)
        rows.push_back({{ExcelCell::number(i + 1), ExcelCell::text(QString("2024/01/01")), ExcelCell::text(std::nullopt)}});
    // A folder named "Export3.xlsx" blocks the third workbook. A folder named "Export.zip" blocks
    // the zip once all six workbooks are done.
    for (const char *taken : {"Export3.xlsx", "Export.zip"}) { // a folder where that file goes
        QTemporaryDir dir;
        // The folder has an entry inside it and stands where the file would go.
        ASSERT_TRUE(QDir(dir.path()).mkpath(QString(taken) + "/taken"));
        const Result<QString> file = ExcelWriter("Export", dir.path()).exportRows(ChequeExcelModel::excelColumns(), rows, "x");
        ASSERT_TRUE(file.isFailure()) << taken;
        // Only the blocking folder is left; every workbook and any zip is gone.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{taken});
    }
}

// A stream the caller drops before finishing it (its own load failed, or a group was refused)
// stops its writers and leaves nothing behind, whether its workbooks were written or not.
TEST(ExcelWriterTest, AStreamDroppedUnfinishedLeavesNothing)
{
    S::load(QStringLiteral("en"));
    // Each call builds a fresh workbook of one sheet with a full 3000 rows.
    const auto book = [] {
        std::vector<ExcelRow> rows;
        for (int i = 0; i < 3000; ++i)
            rows.push_back({{ExcelCell::number(i + 1), ExcelCell::text(QString("2024/01/01"))}});
        return ExcelWorkbookOut{ExcelSheetOut{"x", ChequeExcelModel::excelColumns(), std::move(rows), false}};
    };
    QTemporaryDir dir;
    const ExcelWriter writer("Export", dir.path());
    {
        // The stream lives only inside this block, so leaving the block drops it without finishing
        // it.
        ExcelWriter::Stream stream(writer);
        // All six workbooks are accepted before the stream is dropped.
        for (int i = 0; i < 6; ++i)
            ASSERT_TRUE(stream.add(book()));
    }
    // Once the stream is dropped, the folder must be empty.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(ExcelImportModelTest, InvoiceTermUnitAndRequiredValues)
{
    // The month and day words in either language are read; an empty text means daily.
    EXPECT_EQ(FactorExcelModel::settlementTypeFromText("ماه"), SettlementPeriodEnum::monthly);
    EXPECT_EQ(FactorExcelModel::settlementTypeFromText("Month"), SettlementPeriodEnum::monthly);
    EXPECT_EQ(FactorExcelModel::settlementTypeFromText("روز"), SettlementPeriodEnum::daily);
    EXPECT_EQ(FactorExcelModel::settlementTypeFromText(""), SettlementPeriodEnum::daily);
    // An unknown unit gives nullopt rather than a default.
    EXPECT_EQ(FactorExcelModel::settlementTypeFromText("weekly"), std::nullopt);
    // Three columns suffice; a required value missing gives no record.
    const ExcelValueMap three = {{"price", 5.0}, {"date", QString("1402/01/01")}, {"settlementDuration", qint64(2)}};
    ASSERT_TRUE(FactorExcelModel::fromJson(three));
    // With no unit column the terms default to daily.
    EXPECT_EQ(FactorExcelModel::fromJson(three)->settlementType, SettlementPeriodEnum::daily);
    ExcelValueMap missing = three;
    missing.erase("settlementDuration");
    // Without a duration there is no record.
    EXPECT_FALSE(FactorExcelModel::fromJson(missing));
    ExcelValueMap unknownUnit = three;
    unknownUnit["settlementType"] = QString("fortnight");
    // An unknown unit refuses the whole record, instead of falling back to daily.
    EXPECT_FALSE(FactorExcelModel::fromJson(unknownUnit));
}

TEST(ExcelImportModelTest, ChequeOffsetIsCheckedInEveryRow)
{
    // A sheet's rows mostly share one offset text, whose check is kept from row to row; a text
    // changed after its check, or another text, is checked again.
    const QString offset = QStringLiteral("1402/01/01");
    const ChequeExcelModel first{5, QStringLiteral("1402/02/02"), offset};
    // The same offset text is validated for rows 2 and 3; both pass.
    EXPECT_TRUE(ChequeExcelModel::validate(first, 2).first);
    EXPECT_TRUE(ChequeExcelModel::validate(first, 3).first);
    QString changed = offset;
    // Replacing the month makes "1402/13/01".
    changed.replace(5, 2, QStringLiteral("13"));
    const auto refused = ChequeExcelModel::validate({5, QStringLiteral("1402/02/02"), changed}, 4);
    // The refusal carries the message for the row number that was passed in.
    EXPECT_EQ(refused, std::make_pair(false, S::current().invalidOffsetAtRow(4)));
    QString own = QStringLiteral("1402/03/03");
    EXPECT_TRUE(ChequeExcelModel::validate({5, QStringLiteral("1402/02/02"), own}, 5).first);
    own[6] = u'0'; // "1402/00/03", changed in place after its check
    EXPECT_EQ(ChequeExcelModel::validate({5, QStringLiteral("1402/02/02"), own}, 6),
              std::make_pair(false, S::current().invalidOffsetAtRow(6)));
}

namespace {

// A sheet's XML with every text cell written one way: a shared-string index is replaced by the
// text it points to and an inline text by its text, so that both storage forms of the same cell
// read alike; a row's optional span hint is dropped. Everything else (the cell's place, style and
// number, the columns' widths, the sheet's view) stays as written.
QString canonicalSheet(QString xml, const QStringList &shared)
{
    // The captures are the cell reference, the optional style attribute, and the index into the
    // shared-string table.
    static const QRegularExpression sharedCell(QStringLiteral(R"re(<c r="([A-Z]+[0-9]+)"( s="[0-9]+")? t="s"><v>([0-9]+)</v></c>)re"));
    // An inline cell's text is captured together with its <t> element, which may also be empty as
    // <t/>.
    static const QRegularExpression inlineCell(
        QStringLiteral(R"re(<c r="([A-Z]+[0-9]+)"( s="[0-9]+")? t="inlineStr"><is>(<t[^>]*>[^<]*</t>|<t/>)</is></c>)re"));
    static const QRegularExpression spans(QStringLiteral(R"re( spans="[0-9]+:[0-9]+")re"));
    QString out;
    qsizetype from = 0;
    // Shared cells are rebuilt piece by piece: the text between matches is copied as it stands,
    // and each match becomes a text cell.
    for (auto it = sharedCell.globalMatch(xml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype index = m.captured(3).toLongLong();
        out += QStringView(xml).mid(from, m.capturedStart() - from);
        out += QStringLiteral("<c r=\"%1\"%2 text>%3</c>")
                   .arg(m.captured(1), m.captured(2), index < shared.size() ? shared[index] : QStringLiteral("??"));
        from = m.capturedEnd();
    }
    // This copies whatever follows the last shared cell.
    out += QStringView(xml).mid(from);
    // The inline form `<c r="A1" t="inlineStr"><is><t>x</t></is></c>` becomes the same `<c r="A1"
    // text><t>x</t></c>` as the shared one.
    out.replace(inlineCell, QStringLiteral(R"re(<c r="\1"\2 text>\3</c>)re"));
    return out.remove(spans);
}

// The texts of a shared-string table, each as its <t> element.
QStringList sharedTexts(const QString &xml)
{
    static const QRegularExpression item(QStringLiteral(R"re(<si>(<t[^>]*>[^<]*</t>|<t/>)</si>)re"));
    QStringList texts;
    // The list keeps the table's order, so list index i is shared-string index i.
    for (auto it = item.globalMatch(xml); it.hasNext();)
        texts << it.next().captured(1);
    return texts;
}

// Every cell-bearing part of an export (the workbook, its sheets, its styles), entry by entry: the
// workbooks of a zip in their order, each part's XML as written except that text cells show their
// text whether the workbook shares its texts or writes them in place (see canonicalSheet). The
// document properties (which carry the time of writing) and the fixed theme are left out.
QString exportCells(const QString &path, const QTemporaryDir &scratch)
{
    std::vector<std::pair<QString, QByteArray>> workbooks;
    // A zip's entries are its workbooks, in zip order; a lone .xlsx becomes a list of one.
    if (path.endsWith(QStringLiteral(".zip"))) {
        workbooks = zipEntries(path);
    } else {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        workbooks.emplace_back(QFileInfo(path).fileName(), file.readAll());
    }
    QString text;
    for (const auto &[name, bytes] : workbooks) {
        // zipEntries reads from a path, so each workbook is written to one scratch file. The
        // earlier copy is removed first.
        const QString copy = scratch.filePath(QStringLiteral("part.xlsx"));
        QFile::remove(copy);
        QFile file(copy);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.close();
        // A "==" line per workbook and a "--" line per part keep parts that match but are
        // misplaced from comparing equal.
        text += QStringLiteral("== ") + name + QLatin1Char('\n');
        const auto parts = zipEntries(copy);
        QStringList shared;
        // The shared strings are collected in their own pass, so sheets listed before the table in
        // the zip still find it.
        for (const auto &[part, xml] : parts)
            if (part == u"xl/sharedStrings.xml")
                shared = sharedTexts(QString::fromUtf8(xml));
        for (const auto &[part, xml] : parts) {
            // The workbook and styles are kept byte for byte; sheets are made canonical first;
            // every other part is skipped.
            if (part == u"xl/workbook.xml" || part == u"xl/styles.xml")
                text += QStringLiteral("-- ") + part + QLatin1Char('\n') + QString::fromUtf8(xml) + QLatin1Char('\n');
            else if (part.startsWith(u"xl/worksheets/"))
                text += QStringLiteral("-- ") + part + QLatin1Char('\n') + canonicalSheet(QString::fromUtf8(xml), shared)
                        + QLatin1Char('\n');
        }
    }
    return text;
}

} // namespace

// The exports write the same cells, styles, widths and sheets as they always have: a small ledger
// split over several workbooks (a group spread over sheets, repeated names, an empty group, a
// fraction, a negative amount, an amount too large for the quick width, texts in both scripts),
// compared part by part with the workbooks written before the export streamed its rows, texts
// compared by what they say rather than by where the workbook keeps them.
TEST_F(ExcelExchangeTest, AnExportWritesTheSameWorkbookPartsAsBefore)
{
    // The groups exercise a non-advanced group with a percent, a colour and a Persian payee; a
    // second group named "Alpha"; a name of two spaces; and the amounts that follow.
    addChequeGroup("c1", "Alpha", [](auto &g) {
        g.isAdvanced = false;
        g.interestPercent = std::optional<double>(2.5);
        g.colorId = ColorTagType::red;
        g.payee = QStringLiteral("حسن");
    });
    addChequeGroup("c2", "Alpha", [](auto &g) { g.isAdvanced = true; });
    addChequeGroup("c3", "  ", [](auto &g) { g.description = QStringLiteral("خالی"); });
    addChequeGroup("c4", "Large");
    addCheque("c1", "c1-1", 1'500'000, jalaliDay(1403, 1, 15), false, QStringLiteral("اول"));
    addCheque("c1", "c1-2", 1234.5, jalaliDay(1403, 2, 1));
    addCheque("c1", "c1-3", 99.5, jalaliDay(1403, 2, 1));
    // The true argument marks this cheque as deleted.
    addCheque("c1", "c1-4", 7, jalaliDay(1403, 12, 30), true); // deleted: never exported
    addCheque("c2", "c2-1", -250'000, jalaliDay(1402, 7, 1));
    addCheque("c2", "c2-2", 0, jalaliDay(1402, 7, 2));
    addCheque("c2", "c2-3", 123'456'789'012, jalaliDay(1402, 7, 3));
    addCheque("c4", "c4-1", 1e16, jalaliDay(1404, 6, 31), false, QStringLiteral("a longer description than the title"));
    addInvoiceGroup("f1", "Invoices", [](auto &g) { g.discardWeight = true; });
    addInvoiceGroup("f2", "Invoices");
    addInvoice("f1", "f1-1", 420'000, jalaliDay(1403, 3, 3), 45);
    addInvoice("f1", "f1-2", 0.25, jalaliDay(1403, 3, 4), 0, false, QStringLiteral("نیم"));
    addInvoice("f2", "f2-1", 12'000'000'000, jalaliDay(1403, 9, 9), 120);

    ExcelConfig small;
    // Two rows per workbook spread c1's three cheques over sheets and both kinds of export over
    // several workbooks.
    small.maxRows = 2;
    QTemporaryDir scratch;
    QString actual;
    // Both languages go into one text, each under its own "####" line, and that text is compared
    // once.
    for (const char *language : {"fa", "en"}) {
        S::load(QString::fromLatin1(language));
        const auto cheques = ExcelGroupExporter::exportAllCheques(out.path(), language, now, small);
        const auto factors = ExcelGroupExporter::exportAllFactors(out.path(), language, now, small);
        ASSERT_TRUE(cheques.isOk() && factors.isOk()) << language;
        actual += QStringLiteral("#### ") + QLatin1String(language) + QLatin1Char('\n')
                  + exportCells(cheques.value().file, scratch) + exportCells(factors.value().file, scratch);
    }
    // The expected text is read from the source tree, not from the build folder.
    QFile golden(QStringLiteral(KORVEL_SOURCE_DIR "/tests/core/excel/export_parts.golden"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << golden.fileName().toStdString();
    const QString expected = QString::fromUtf8(golden.readAll());
    // On a mismatch the actual text is written to the scratch folder, and auto-removal is turned
    // off so the file outlives the test and can be compared by hand.
    if (actual != expected) {
        QFile written(scratch.filePath(QStringLiteral("export_parts.actual")));
        written.open(QIODevice::WriteOnly);
        written.write(actual.toUtf8());
        written.close();
        scratch.setAutoRemove(false);
        FAIL() << "the export's parts differ from the golden ones; written to " << written.fileName().toStdString();
    }
}
