// The Excel exchange against its floors: importing a 3000-row cheque workbook (read, validate,
// store through the repositories in one transaction) against inserting the same rows with plain
// prepared SQLite statements in one transaction; reading the 3000-row sheet against only
// inflating the workbook's parts with libzip; and exporting every cheque of 10,000 groups of ten
// (the list benchmarks' workspace) against loading the same groups with their cheques. Prints the
// three ratios in one line at the end.
#include <benchmark/benchmark.h>

#include "support/bench_support.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

#include "cheque_group/cheque_group_repository.h"
#include "database/app_database.h"
#include "database/dao/check_group_dao.h"
#include "excel/excel_group_exchange.h"
#include "excel/excel_reader.h"
#include "excel/excel_writer.h"
#include "generated/l10n.h"
#include "media_store/uuid_utils.h"
#include "support/cheque_workspace.h"
#include "utils/korvel_utils.h"

using namespace korvel;

namespace {

constexpr int kRows = 3000;

struct Bench {
    QTemporaryDir dir;
    QString folder;
    std::shared_ptr<AppDatabase> db;
    sqlite3 *raw = nullptr;
    QByteArray workbook;
    std::vector<ChequeExcelModel> rows; // what the workbook holds, for the plain inserts

    Bench()
    {
        folder = dir.filePath(QStringLiteral("workspaces/bench"));
        db = AppDatabase::forWorkspaceFolder(folder);
        AppDatabase::publish(db, folder);
        db->select(QStringLiteral("SELECT 1")); // open and create the schema
        const std::string path = (folder + QLatin1Char('/') + AppDatabase::databaseFileName).toStdString();
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);

        std::vector<ExcelRow> cells;
        for (int i = 0; i < kRows; ++i) {
            const JalaliDate date(1403, 1 + i % 12, 1 + i % 29);
            const QString text = QStringLiteral("%1/%2/%3").arg(date.year()).arg(date.month(), 2, 10, QLatin1Char('0')).arg(date.day());
            rows.push_back({1'000'000.0 + i * 1000, text, QStringLiteral("1403/01/01"), QString(), QString()});
            cells.push_back({{ExcelCell::number(rows.back().price), ExcelCell::text(text),
                              ExcelCell::text(QStringLiteral("1403/01/01"))}});
        }
        const Result<QString> file = ExcelWriter(QStringLiteral("bench"), dir.path())
                                         .exportRows(ChequeExcelModel::excelColumns(), cells, QStringLiteral("Sheet1"));
        QFile f(file.value());
        f.open(QIODevice::ReadOnly);
        workbook = f.readAll();
    }
};

Bench &bench()
{
    static Bench b;
    AppDatabase::publish(b.db, b.folder); // the import's tables, not the ledger's
    return b;
}

// The ledger the export reads: the list benchmarks' 10,000 groups of ten cheques.
bench::Workspace &ledger()
{
    bench::Workspace &w = bench::workspace();
    AppDatabase::publish(w.db, w.folder);
    return w;
}

// Every cheque of the ledger into workbooks of 3000 rows, zipped, as the export page writes them.
std::size_t exportLedger()
{
    const QString folder = ledger().dir.filePath(QStringLiteral("export"));
    const auto written = ExcelGroupExporter::exportAllCheques(folder, QStringLiteral("fa"), 1'734'000'000'000);
    if (written.isFailure() || written.value().outcome != ExcelGroupExporter::Outcome::written) {
        std::fprintf(stderr, "the export failed\n");
        std::abort();
    }
    return std::size_t(QFileInfo(written.value().file).size());
}

// The same groups with their live cheques, loaded as the list loads them: what any reload of the
// ledger reads. (The export reads the same rows through the same loader, handed over group by
// group, after a first pass that counts each group's rows: a little more than this.)
std::size_t reloadLedger()
{
    ledger();
    return CheckGroupDao().getCheckGroupsWithChecks(std::nullopt, std::nullopt, true).size();
}

std::size_t importWorkbook()
{
    const auto sheets = ExcelReader<ChequeExcelModel>().readBytes(bench().workbook, ChequeExcelModel::excelColumns(),
                                                                  ChequeExcelModel::validate, ChequeExcelModel::fromJson);
    const auto stored = ExcelGroupImporter::storeChequeSheets(sheets.value(), 2.0);
    if (stored.isFailure())
        std::abort();
    return stored.value().size();
}

std::size_t readWorkbook()
{
    const auto sheets = ExcelReader<ChequeExcelModel>().readBytes(bench().workbook, ChequeExcelModel::excelColumns(),
                                                                  ChequeExcelModel::validate, ChequeExcelModel::fromJson);
    return sheets.value().front().rows.size();
}

std::size_t inflateOnly()
{
    return std::size_t(XlsxPackage::inflateAll(bench().workbook, ExcelConfig()));
}

// The same rows, values already known, with two statements prepared once: the floor of storing.
// Their keys are what the import stores, fresh random uuids (taken in ascending order, the
// cheapest way to put random keys into the primary-key index): keys counting up from one prefix
// would only ever touch the index's last page, which no import of real rows does.
std::size_t plainInsert()
{
    static int run = 0;
    ++run;
    sqlite3 *raw = bench().raw;
    static sqlite3_stmt *group = nullptr, *cheque = nullptr;
    if (!group) {
        sqlite3_prepare_v2(raw,
                           "INSERT INTO \"CheckGroups\" (\"changed_at\", \"is_deleted\", \"sync_ver\", \"uuid\", \"name\", "
                           "\"payee\", \"color_id\", \"offset_date\", \"is_advanced\", \"interest_percent\", "
                           "\"imported_from\", \"order\", \"created_at\", \"created_by\", \"description\") "
                           "VALUES (?, 0, 0, ?, 'Sheet1', '', 'none', 0, 1, 2.0, 'excel', ?, ?, '', '')",
                           -1, &group, nullptr);
        sqlite3_prepare_v2(raw,
                           "INSERT INTO \"CheckDetails\" (\"changed_at\", \"is_deleted\", \"sync_ver\", \"uuid\", "
                           "\"check_group_id\", \"price\", \"date\", \"offset_date\", \"is_active\", \"created_at\", "
                           "\"description\") VALUES (?, 0, 0, ?, ?, ?, ?, ?, 0, 0, '')",
                           -1, &cheque, nullptr);
    }
    const qint64 now = 1'700'000'000'000;
    std::vector<QByteArray> keys;
    keys.reserve(kRows);
    for (int i = 0; i < kRows; ++i)
        keys.push_back(UuidUtils::generate().toUtf8());
    std::sort(keys.begin(), keys.end());
    const QByteArray gid = UuidUtils::generate().toUtf8();
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_bind_int64(group, 1, now);
    sqlite3_bind_text(group, 2, gid.constData(), int(gid.size()), SQLITE_TRANSIENT);
    sqlite3_bind_double(group, 3, double(run));
    sqlite3_bind_int64(group, 4, now);
    if (sqlite3_step(group) != SQLITE_DONE) {
        std::fprintf(stderr, "plain group insert failed: %s\n", sqlite3_errmsg(raw));
        std::abort();
    }
    sqlite3_reset(group);
    const qint64 day = JalaliDate(1403, 1, 1).startOfDayMsecs();
    for (int i = 0; i < kRows; ++i) {
        const QByteArray &cid = keys[std::size_t(i)];
        sqlite3_bind_int64(cheque, 1, now);
        sqlite3_bind_text(cheque, 2, cid.constData(), int(cid.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(cheque, 3, gid.constData(), int(gid.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(cheque, 4, bench().rows[std::size_t(i)].price);
        sqlite3_bind_int64(cheque, 5, day + i);
        sqlite3_bind_int64(cheque, 6, day);
        if (sqlite3_step(cheque) != SQLITE_DONE) {
            std::fprintf(stderr, "plain insert failed: %s\n", sqlite3_errmsg(raw));
            std::abort();
        }
        sqlite3_reset(cheque);
    }
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    return kRows;
}

// Every store starts from the same empty tables, emptied outside the timing: otherwise each run
// would store into a larger database than the one before, and whichever ran later would look slower.
void clearStored()
{
    sqlite3_exec(bench().raw, "DELETE FROM \"CheckDetails\"; DELETE FROM \"CheckGroups\";", nullptr, nullptr, nullptr);
}

// The processor time of the whole process (every thread, user and system) one export takes, as
// the mean of `runs` exports: the work the export asks of the machine, which the wall time on a
// shared machine hides behind whatever else runs.
double exportCpuMs(int runs)
{
    const auto cpuMs = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
               + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    };
    const double start = cpuMs();
    for (int i = 0; i < runs; ++i)
        benchmark::DoNotOptimize(exportLedger());
    return (cpuMs() - start) / runs;
}

template <typename Fn>
double storeMedianMs(Fn fn, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        clearStored();
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(fn());
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

template <typename Fn>
void storeLoop(benchmark::State &state, Fn fn)
{
    for (auto _ : state) {
        state.PauseTiming();
        clearStored();
        state.ResumeTiming();
        benchmark::DoNotOptimize(fn());
    }
}

// The rows already made, through the repository alone: the data layer's share of the import
// (change stamps, the operation log's entries) without reading the workbook.
std::size_t repositoryInsert()
{
    CheckGroupsEntityCompanion group = CheckGroupsEntityCompanion::insert();
    group.uuid = UuidUtils::generate();
    group.name = QStringLiteral("Sheet1");
    group.importedFrom = ImportFormType::excel;
    group.isAdvanced = true;
    std::vector<CheckDetailsEntityCompanion> cheques;
    std::vector<QString> keys;
    for (int i = 0; i < kRows; ++i)
        keys.push_back(UuidUtils::generate());
    std::sort(keys.begin(), keys.end());
    const qint64 day = JalaliDate(1403, 1, 1).startOfDayMsecs();
    for (int i = 0; i < kRows; ++i) {
        CheckDetailsEntityCompanion c = CheckDetailsEntityCompanion::insert();
        c.uuid = keys[std::size_t(i)];
        c.checkGroupId = group.uuid.value();
        c.price = bench().rows[std::size_t(i)].price;
        c.date = day + i;
        c.offsetDate = day;
        cheques.push_back(std::move(c));
    }
    bench().db->transaction([&] {
        if (ChequeGroupRepository::addChequeGroup(group).isFailure() || ChequeGroupRepository::addCheques(cheques).isFailure())
            std::abort();
    });
    return cheques.size();
}

void BM_RepositoryInsert3000(benchmark::State &state) { storeLoop(state, repositoryInsert); }

void BM_ImportCheques3000(benchmark::State &state) { storeLoop(state, importWorkbook); }
void BM_PlainSqliteInsert3000(benchmark::State &state) { storeLoop(state, plainInsert); }
void BM_ReadSheet3000(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(readWorkbook());
}
// The parse into the cells the reader takes its rows from, without records, checks or storing.
void BM_DecodeSheet3000(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(XlsxPackage::read(bench().workbook, ExcelConfig()).sheets.size());
}
void BM_InflateParts(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(inflateOnly());
}

void BM_ExportLedger10000Groups(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(exportLedger());
}
void BM_ReloadLedger10000Groups(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(reloadLedger());
}

BENCHMARK(BM_ImportCheques3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepositoryInsert3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSqliteInsert3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSheet3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeSheet3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateParts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportLedger10000Groups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReloadLedger10000Groups)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    const bench::PrivateHome home; // the preferences and data stay out of the real home folder
    QCoreApplication app(argc, argv);
    S::load(QStringLiteral("fa"));

    benchmark::Initialize(&argc, argv);
    if (readWorkbook() != std::size_t(kRows)) {
        std::fprintf(stderr, "the workbook does not read back\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double import = storeMedianMs(importWorkbook, 15), plain = storeMedianMs(plainInsert, 15),
                 repo = storeMedianMs(repositoryInsert, 15);
    // Taken in turn, so that both meet the same load on a shared machine.
    const bench::SideBySide read = bench::sideBySide(readWorkbook, inflateOnly, 41);
    exportLedger(); // the ledger filled and its pages read once before the rounds that count
    const bench::SideBySide out = bench::sideBySide(exportLedger, reloadLedger, 9);
    const double exportCpu = exportCpuMs(5);
    std::printf("\nimport 3000 cheques %.2f ms / plain SQLite inserts %.2f ms = %.2fx (limit 3x), the repositories alone "
                "%.2fx; read 3000-row sheet %.2f ms (%.2f-%.2f) / inflate %.2f ms (%.2f-%.2f) = %.2fx (limit 2x); "
                "export 10,000 groups (100,000 cheques) %.0f ms (%.0f-%.0f) / their reload %.0f ms (%.0f-%.0f) = %.2fx "
                "(limit 3x), the export's processor time on all threads %.0f ms; medians of rounds in turn\n",
                import, plain, import / plain, repo / plain, read.a, read.aMin, read.aMax, read.b, read.bMin, read.bMax,
                read.a / read.b, out.a, out.aMin, out.aMax, out.b, out.bMin, out.bMax, out.a / out.b, exportCpu);
    AppDatabase::unpublish();
    return 0;
}
