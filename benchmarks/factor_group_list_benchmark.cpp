// 10,000 invoice groups of ten invoices each: a full reload of the invoice group page (the list
// query, the raas of every group, pinned-first ordering and the grid model update, the grid shown
// and painted) against the bare SQLite scans of the same rows with the product's page cache (on a
// connection in SQLite's default locking mode, and on one without a lock as the product's), side
// by side. Prints the ratios in one line at the end.
#include <benchmark/benchmark.h>

#include "support/bench_support.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "database/app_database.h"
#include "factor_group/factor_group_list_controller.h"
#include "factor_group/list/factor_group_grid.h"
#include "preferences/korveltems.h"
#include "support/cheque_workspace.h"

using namespace korvel;

namespace {

using bench::stepAll;


constexpr int kGroups = 10000;
constexpr int kInvoices = 10;

struct Workspace : bench::BenchWorkspace {
    Workspace()
    {
        fill();
        openRaw();
    }

    void fill()
    {
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> day(0, 3000), term(0, 120), thousands(1, 500000), monthly(0, 3);
        const qint64 base = QDate(2017, 1, 1).startOfDay().toMSecsSinceEpoch();
        BatchStatement groups{QStringLiteral("INSERT INTO \"InvoiceGroups\" (\"uuid\", \"name\", \"payee\", \"color_id\", "
                                             "\"imported_from\", \"order\", \"created_at\", \"created_by\", \"description\", "
                                             "\"discard_weight\") VALUES (?, ?, ?, 'none', 'none', ?, ?, 'user', '', 0)"),
                              {}};
        BatchStatement rows{QStringLiteral("INSERT INTO \"InvoiceDetails\" (\"uuid\", \"invoice_group_id\", \"price\", "
                                           "\"date\", \"settlement_duration\", \"settlement_type\", \"is_active\", "
                                           "\"created_at\", \"description\") VALUES (?, ?, ?, ?, ?, ?, 1, ?, ?)"),
                            {}};
        for (int g = 0; g < kGroups; ++g) {
            const QString gid = QStringLiteral("00000000-0000-4000-8000-%1").arg(g, 12, 10, QLatin1Char('0'));
            const qint64 created = base + qint64(g) * 1000;
            groups.argSets.push_back({gid, QStringLiteral("Group %1").arg(g), QStringLiteral("Payee %1").arg(g % 97),
                                      double(g), created});
            for (int i = 0; i < kInvoices; ++i) {
                const QString rid = QStringLiteral("10000000-0000-4000-8000-%1").arg(g * kInvoices + i, 12, 10, QLatin1Char('0'));
                const bool isMonthly = monthly(rng) == 0;
                rows.argSets.push_back({rid, gid, double(thousands(rng)) * 1000.0, base + qint64(day(rng)) * 86400000,
                                        qint64(isMonthly ? term(rng) / 30 : term(rng)),
                                        isMonthly ? QStringLiteral("monthly") : QStringLiteral("daily"), created,
                                        QStringLiteral("invoice")});
            }
        }
        db->batch({groups, rows});
    }
};

Workspace &workspace()
{
    static Workspace w;
    return w;
}

sqlite3_stmt *prepared(const char *sql) { return bench::prepareOn(workspace().raw, sql); }

std::size_t rawScans()
{
    static sqlite3_stmt *groups = prepared("SELECT * FROM \"InvoiceGroups\" WHERE \"is_deleted\" IS NOT 1");
    static sqlite3_stmt *rows = prepared("SELECT * FROM \"InvoiceDetails\" WHERE \"is_deleted\" IS NOT 1");
    return stepAll(groups) + stepAll(rows);
}

// The same scans on a connection opened as the product opens its own (no connection lock).
std::size_t rawScansUnlocked()
{
    static sqlite3_stmt *groups =
        bench::prepareOn(workspace().rawUnlocked, "SELECT * FROM \"InvoiceGroups\" WHERE \"is_deleted\" IS NOT 1");
    static sqlite3_stmt *rows =
        bench::prepareOn(workspace().rawUnlocked, "SELECT * FROM \"InvoiceDetails\" WHERE \"is_deleted\" IS NOT 1");
    return stepAll(groups) + stepAll(rows);
}

// The page's controller with its grid, as home page 1 holds them.
struct Page {
    FactorGroupListController controller;
    FactorGroupGrid grid{&controller, [](const QString &) {}, [](const QString &) {}, [](const QString &) {},
                         [](const QString &) {}};
    Page()
    {
        grid.resize(1100, 800);
        grid.show();
    }
};

// Made in main after the application object and dropped before it.
Page *thePage = nullptr;
Page &page() { return *thePage; }

std::size_t fullReload()
{
    page().controller.getAllGroups();
    QApplication::processEvents(); // lay out and paint what is in sight
    return std::size_t(page().grid.grid()->rowCount());
}

// The grid's reload in its default order and sorted by name, as the grid's name header asks.
std::size_t gridReload(std::optional<FactorGroupGridSortType> sort)
{
    page().controller.getFactorGroupGrid(sort, true);
    QApplication::processEvents();
    return std::size_t(page().grid.grid()->rowCount());
}
std::size_t unsortedGridReload() { return gridReload(std::nullopt); }
std::size_t sortedByNameReload() { return gridReload(FactorGroupGridSortType::name); }

void BM_FullReload(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(fullReload());
    state.SetItemsProcessed(state.iterations() * kGroups);
}
void BM_RawTableScans(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(rawScans());
}

// The parts of a reload, to see where its time goes.
void BM_ListQueryOnly(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(FactorGroupListRepository().getAllFactorGroups(true).value().size());
}
void BM_GridRowsOnly(benchmark::State &state)
{
    for (auto _ : state) {
        page().grid.rebuildRows();
        benchmark::DoNotOptimize(page().grid.grid()->rowCount());
    }
}

BENCHMARK(BM_FullReload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListQueryOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridRowsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawTableScans)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    const bench::PrivateHome home; // the preferences and data stay out of the real home folder
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    benchmark::Initialize(&argc, argv);
    workspace();
    auto pageHolder = std::make_unique<Page>();
    thePage = pageHolder.get();
    // Fifty pinned groups spread over the list.
    QStringList pinned;
    for (int g = 0; g < kGroups; g += 200)
        pinned << QStringLiteral("00000000-0000-4000-8000-%1").arg(g, 12, 10, QLatin1Char('0'));
    Korveltems().setPinnedFactorGroups(pinned);
    if (fullReload() != std::size_t(kGroups)) {
        std::fprintf(stderr, "the reload did not show every group\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const bench::SideBySide full = bench::sideBySide(fullReload, rawScans);
    const bench::SideBySide byName = bench::sideBySide(sortedByNameReload, unsortedGridReload);
    const bench::SideBySide unlocked = bench::sideBySide(fullReload, rawScansUnlocked);
    std::printf("\nfull reload (query, raas, pinned first, grid rows, shown and painted) %.1f ms (%.1f-%.1f) / bare scans "
                "%.1f ms (%.1f-%.1f), both with 64 MiB of page cache = %.2fx (budget 2x); grid reload sorted by name "
                "%.1f ms (%.1f-%.1f) / in its default order %.1f ms (%.1f-%.1f) = %.2fx (budget 1.2x); full reload %.1f ms / "
                "bare scans without a connection lock (as the product's connection) %.1f ms (%.1f-%.1f) = %.2fx; "
                "medians of 15 rounds in turn\n",
                full.a, full.aMin, full.aMax, full.b, full.bMin, full.bMax, full.a / full.b, byName.a, byName.aMin,
                byName.aMax, byName.b, byName.bMin, byName.bMax, byName.a / byName.b, unlocked.a, unlocked.b, unlocked.bMin,
                unlocked.bMax, unlocked.a / unlocked.b);
    std::fflush(stdout);
    thePage = nullptr;
    pageHolder.reset();
    return 0;
}
