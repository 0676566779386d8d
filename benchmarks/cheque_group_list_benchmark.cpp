// A full reload of the cheque group page over 10,000 groups of ten cheques: the grid query, the
// raas of every group, the pinned-first order and the grid's model update (rows made by the page's
// row builder, one model reset) with the grid shown, laid out and painted, side by side with raw
// SQLite scans of the same rows (with the product's page cache; on a connection in SQLite's default
// locking mode, and on one without a lock as the product's). Prints the ratios in one line at the
// end.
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

#include "cheque_group/cheque_group_list/cheque_group_list_controller.h"
#include "cheque_group/cheque_group_list/view/cheque_group_grid.h"
#include "database/app_database.h"
#include "support/cheque_workspace.h"
#include "preferences/korveltems.h"

using namespace korvel;

namespace {

using bench::kGroups;
using bench::kCheques;
using bench::workspace;
using bench::prepared;
using bench::stepAll;

std::size_t rawScans()
{
    static sqlite3_stmt *groups = prepared("SELECT * FROM \"CheckGroups\" WHERE \"is_deleted\" IS NOT 1");
    static sqlite3_stmt *cheques = prepared("SELECT * FROM \"CheckDetails\" WHERE \"is_deleted\" IS NOT 1");
    return stepAll(groups) + stepAll(cheques);
}

// The same scans on a connection opened as the product opens its own (no connection lock).
std::size_t rawScansUnlocked()
{
    static sqlite3_stmt *groups = bench::preparedUnlocked("SELECT * FROM \"CheckGroups\" WHERE \"is_deleted\" IS NOT 1");
    static sqlite3_stmt *cheques = bench::preparedUnlocked("SELECT * FROM \"CheckDetails\" WHERE \"is_deleted\" IS NOT 1");
    return stepAll(groups) + stepAll(cheques);
}

// The page's controller with its grid on screen, as the invoice list benchmark has it.
struct Page {
    ChequeGroupListController controller;
    ChequeGroupGrid grid{&controller, {}};
    Page()
    {
        grid.resize(1100, 800);
        grid.show();
    }
};

Page &page()
{
    static Page *p = new Page();
    return *p;
}

std::size_t fullReload()
{
    page().controller.getChequeGroupGrid();
    QApplication::processEvents(); // lay out and paint what is in sight
    return std::size_t(page().grid.grid()->rowCount());
}

// The same reload sorted by name, as the grid's name header asks for it.
std::size_t sortedByNameReload()
{
    page().controller.getChequeGroupGrid(GridChequeGroupSortType::name, true);
    QApplication::processEvents();
    return std::size_t(page().grid.grid()->rowCount());
}

std::size_t queryOnly()
{
    return page().controller.repository.getAllGridChequeGroups({}, std::nullopt, true, {}).value().size();
}

void BM_FullReload(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(fullReload());
}
void BM_SortedByNameReload(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(sortedByNameReload());
}
void BM_GridQueryOnly(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(queryOnly());
}
void BM_RawTableScans(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(rawScans());
}

BENCHMARK(BM_FullReload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortedByNameReload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridQueryOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawTableScans)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    const bench::PrivateHome home; // the preferences and data stay out of the real home folder
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    benchmark::Initialize(&argc, argv);
    workspace();
    // A hundred pinned groups, spread over the list.
    QStringList pinned;
    for (int g = 0; g < kGroups; g += 100)
        pinned << QStringLiteral("00000000-0000-4000-8000-%1").arg(g, 12, 10, QLatin1Char('0'));
    Korveltems().setPinnedChequeGroups(pinned);
    if (fullReload() != std::size_t(kGroups)) {
        std::fprintf(stderr, "the reload did not show every group\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();

    const bench::SideBySide full = bench::sideBySide(fullReload, rawScans);
    const bench::SideBySide byName = bench::sideBySide(sortedByNameReload, fullReload);
    const bench::SideBySide query = bench::sideBySide(queryOnly, rawScans);
    const bench::SideBySide unlocked = bench::sideBySide(fullReload, rawScansUnlocked);
    std::printf("\nfull reload (query, raas, pinned first, grid rows, shown and painted) %.1f ms (%.1f-%.1f) / raw scans "
                "%.1f ms (%.1f-%.1f), both with 64 MiB of page cache = %.2fx (budget 2x); sorted by name %.1f ms "
                "(%.1f-%.1f) / unsorted %.1f ms (%.1f-%.1f) = %.2fx (budget 1.2x); grid query alone %.1f ms / raw scans "
                "%.1f ms = %.2fx; full reload %.1f ms / raw scans without a connection lock (as the product's connection) "
                "%.1f ms (%.1f-%.1f) = %.2fx; medians of 15 rounds in turn\n",
                full.a, full.aMin, full.aMax, full.b, full.bMin, full.bMax, full.a / full.b, byName.a, byName.aMin,
                byName.aMax, byName.b, byName.bMin, byName.bMax, byName.a / byName.b, query.a, query.b, query.a / query.b,
                unlocked.a, unlocked.b, unlocked.bMin, unlocked.bMax, unlocked.a / unlocked.b);
    benchmark::Shutdown();
    AppDatabase::unpublish();
    return 0;
}
