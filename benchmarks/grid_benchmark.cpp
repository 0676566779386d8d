// Filling and sorting a long AppGrid of 10,000 invoice groups (ten rows each, held in memory) with
// the rows the invoice page builds (FactorGroupRow): a fill as the page does it on a reload (the
// raas of every group, then the rows made on demand for what is in sight, one model reset, laid out
// and painted), the same fill with every row made first, and a fill with rows already made; then
// sorting by a column. Never a widget per row. Prints the figures and ratios in one line at the end.
#include <QApplication>
#include <QDate>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

#include "_zv_shared/grid/app_grid.h"
#include "calculators/factor_raas_calculator.h"
#include "factor_group/list/factor_group_grid.h"
#include "global/raas_settings.h"
#include "support/bench_support.h"
#include "utils/year_offsets.h"

using namespace korvel;

namespace {

constexpr int kGroups = 10000;
constexpr int kRows = 10;

const std::vector<FactorGroupListModel> &groups()
{
    static const std::vector<FactorGroupListModel> made = [] {
        std::mt19937 rng(5);
        std::uniform_int_distribution<int> day(0, 3000), term(0, 120), thousands(1, 500000), monthly(0, 3);
        const qint64 base = QDate(2017, 1, 1).startOfDay().toMSecsSinceEpoch();
        std::vector<FactorGroupListModel> out;
        out.reserve(kGroups);
        for (int g = 0; g < kGroups; ++g) {
            FactorGroupListModel group;
            group.factorGroupId = QStringLiteral("00000000-0000-4000-8000-%1").arg(g, 12, 10, QLatin1Char('0'));
            group.name = QStringLiteral("Group %1").arg((g * 31) % kGroups);
            group.payee = QStringLiteral("Payee %1").arg(g % 97);
            group.isPinned = g % 200 == 0;
            for (int i = 0; i < kRows; ++i) {
                InvoiceDetailsModel row;
                row.uuid = QStringLiteral("10000000-0000-4000-8000-%1").arg(g * kRows + i, 12, 10, QLatin1Char('0'));
                row.invoiceGroupId = group.factorGroupId;
                row.price = double(thousands(rng)) * 1000.0;
                row.date = base + qint64(day(rng)) * 86400000;
                const bool isMonthly = monthly(rng) == 0;
                row.settlementDuration = isMonthly ? term(rng) / 30 : term(rng);
                row.settlementType = isMonthly ? SettlementPeriodEnum::monthly : SettlementPeriodEnum::daily;
                group.invoices.append(row);
            }
            out.push_back(std::move(group));
        }
        return out;
    }();
    return made;
}

QList<AppGridColumnPtr> columns()
{
    QList<AppGridColumnPtr> out;
    for (const QString &f : FactorColumnsLayoutStore::fields())
        out.append(std::make_shared<AppGridColumn>(f, f));
    return out;
}

// The grid on screen, as the invoice page holds it.
struct Screen {
    AppGrid grid;
    std::vector<FactorRaasCalculator> raas;
    Screen()
    {
        grid.setColumns(columns());
        grid.resize(1200, 800);
        grid.show();
    }
};

Screen &screen()
{
    static Screen *s = new Screen();
    return *s;
}

QVector<AppGridRow> allRows();

// A grid of its own for sorting: its proxy keeps sorting whatever rows it is given next.
Screen &sortScreen()
{
    static Screen *s = [] {
        auto *made = new Screen();
        made->grid.setRows(allRows());
        return made;
    }();
    return *s;
}

// As the page's reload: every group's raas in one calendar, then the rows made as they come
// into sight.
std::size_t pageFill()
{
    Screen &s = screen();
    const auto &list = groups();
    const FactorRaasOptions options = RaasSettings::factorOptions();
    s.raas.clear();
    s.raas.reserve(list.size());
    {
        const LocalCalendarScope calendar;
        for (const FactorGroupListModel &g : list)
            s.raas.push_back(FactorRaasCalculator::fromInvoiceGroup(g, options));
    }
    const QString currency = FactorGroupRow::currencyName();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    s.grid.setRowSource(int(list.size()), [&s, &list, currency, now](int i) {
        return FactorGroupRow::generateRow(list[std::size_t(i)], i, false, currency, s.raas[std::size_t(i)], now);
    });
    QApplication::processEvents(); // lay out and paint what is in sight
    return std::size_t(s.grid.rowCount());
}

// Every row made first (its raas included), then handed over in one reset.
QVector<AppGridRow> allRows()
{
    const auto &list = groups();
    QVector<AppGridRow> rows;
    rows.reserve(qsizetype(list.size()));
    const QString currency = FactorGroupRow::currencyName();
    const LocalCalendarScope calendar;
    for (std::size_t i = 0; i < list.size(); ++i)
        rows.append(FactorGroupRow::generateRow(list[i], int(i), false, currency));
    return rows;
}

std::size_t eagerFill()
{
    screen().grid.setRows(allRows());
    QApplication::processEvents();
    return std::size_t(screen().grid.rowCount());
}

// Rows already made: the grid's own share.
std::size_t builtFill()
{
    static const QVector<AppGridRow> rows = allRows();
    screen().grid.setRows(rows);
    QApplication::processEvents();
    return std::size_t(screen().grid.rowCount());
}

std::size_t sortOnce()
{
    static int k = 0;
    static const QStringList fields = {"sum", "title", "number"};
    sortScreen().grid.sortBy(fields[k % fields.size()], k % 2 == 0);
    ++k;
    QApplication::processEvents();
    return std::size_t(sortScreen().grid.sourceRowAt(0));
}

void BM_GridFillAsThePage(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(pageFill());
    state.SetItemsProcessed(state.iterations() * kGroups);
}
void BM_GridFillEveryRowMadeFirst(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(eagerFill());
    state.SetItemsProcessed(state.iterations() * kGroups);
}
void BM_GridFillRowsAlreadyMade(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(builtFill());
    state.SetItemsProcessed(state.iterations() * kGroups);
}
void BM_GridSort(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(sortOnce());
    state.SetItemsProcessed(state.iterations() * kGroups);
}
BENCHMARK(BM_GridFillAsThePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridFillEveryRowMadeFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridFillRowsAlreadyMade)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridSort)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    const bench::PrivateHome home; // the preferences the rows read stay out of the real home folder
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    groups();
    if (pageFill() != std::size_t(kGroups) || eagerFill() != std::size_t(kGroups)) {
        std::fprintf(stderr, "the grid did not show every group\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const bench::SideBySide page = bench::sideBySide(pageFill, builtFill);
    const bench::SideBySide eager = bench::sideBySide(eagerFill, pageFill);
    const double sort = bench::medianMs(sortOnce, 15);
    std::printf("\nfill of %d invoice groups as the page does it (raas, rows made in sight, reset, painted) %.1f ms "
                "(%.1f-%.1f) / with rows already made %.1f ms (%.1f-%.1f) = %.2fx; every row made first %.1f ms "
                "(%.1f-%.1f) = %.2fx the page's way; sort by a column %.1f ms; medians of 15 rounds in turn\n",
                kGroups, page.a, page.aMin, page.aMax, page.b, page.bMin, page.bMax, page.a / page.b, eager.a, eager.aMin,
                eager.aMax, eager.a / eager.b, sort);
    return 0;
}
