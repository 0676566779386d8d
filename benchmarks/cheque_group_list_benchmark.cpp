// A full reload of the cheque group page over 10,000 groups of ten cheques: the grid query, the
// raas of every group, the pinned-first order and the grid's model update (rows made by the page's
// row builder, one model reset), side by side with raw SQLite scans of the same rows. Prints the
// ratios at the end.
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

using bench::medianMs;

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

struct Page {
    ChequeGroupListController controller;
    ChequeGroupGrid grid{&controller, {}};
};

Page &page()
{
    static Page *p = new Page();
    return *p;
}

std::size_t fullReload()
{
    page().controller.getChequeGroupGrid();
    return std::size_t(page().grid.grid()->rowCount());
}

// The same reload sorted by name, as the grid's name header asks for it.
std::size_t sortedByNameReload()
{
    page().controller.getChequeGroupGrid(GridChequeGroupSortType::name, true);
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

    const auto [reload, scans] = bench::sideBySideMs(fullReload, rawScans);
    const double query = medianMs(queryOnly);
    std::printf("\nfull reload (query, raas, pinned first, grid model): %.1f ms -> %.2f x the raw scans\n", reload,
                reload / scans);
    const bench::SideBySide byName = bench::sideBySide(sortedByNameReload, fullReload);
    std::printf("reload sorted by name: %.1f ms (%.1f-%.1f) against %.1f ms (%.1f-%.1f) unsorted, 15 rounds in turn "
                "-> %.2f x (budget 1.2 x)\n",
                byName.a, byName.aMin, byName.aMax, byName.b, byName.bMin, byName.bMax, byName.a / byName.b);
    std::printf("grid query alone: %.1f ms -> %.2f x\n", query, query / scans);
    std::printf("raw scans of the two tables: %.1f ms\n", scans);
    benchmark::Shutdown();
    AppDatabase::unpublish();
    return 0;
}
