// Filling and sorting a long AppGrid: a model reset and a proxy sort, never a widget per row.
#include <QApplication>
#include <benchmark/benchmark.h>

#include "_zv_shared/grid/app_grid.h"

using namespace korvel;

namespace {

QList<AppGridColumnPtr> columns()
{
    QList<AppGridColumnPtr> out;
    for (const char *f : {"number", "title", "payee", "offset", "count", "interest", "raas", "sum", "actions"})
        out.append(std::make_shared<AppGridColumn>(f, f));
    return out;
}

QVector<AppGridRow> rows(int n)
{
    QVector<AppGridRow> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        AppGridRow r;
        const qint64 sum = (qint64(i) * 7919) % 100000000;
        r.cells.insert("number", AppGridCell::generateCell(QString::number(i + 1), {}, i + 1));
        r.cells.insert("title", AppGridCell::generateCell(QStringLiteral("Group %1").arg((i * 31) % n)));
        r.cells.insert("payee", AppGridCell::generateCell(QStringLiteral("Payee %1").arg(i % 97)));
        r.cells.insert("offset", AppGridCell::generateCell(QString::number(i % 365), {}, i % 365));
        r.cells.insert("count", AppGridCell::generateCell(QString::number(i % 12 + 1), {}, i % 12 + 1));
        r.cells.insert("interest", AppGridCell::generateCell(QString::number(i % 50), {}, i % 50));
        r.cells.insert("raas", AppGridCell::generateCell(QStringLiteral("1403/05/%1").arg(i % 28 + 1)));
        r.cells.insert("sum", AppGridCell::generateCell(QString::number(sum), {}, sum));
        r.isSelected = std::make_shared<AppGridFlag>(false);
        r.isPinned = std::make_shared<AppGridFlag>(i % 50 == 0);
        out.append(std::move(r));
    }
    return out;
}

void BM_GridFill(benchmark::State &state)
{
    AppGrid grid;
    grid.setColumns(columns());
    grid.resize(1200, 800);
    grid.show();
    const QVector<AppGridRow> data = rows(int(state.range(0)));
    for (auto _ : state) {
        grid.setRows(data);
        QApplication::processEvents(); // lay out and paint what is in sight
        benchmark::DoNotOptimize(grid.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GridFill)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_GridSort(benchmark::State &state)
{
    AppGrid grid;
    grid.setColumns(columns());
    grid.resize(1200, 800);
    grid.show();
    grid.setRows(rows(int(state.range(0))));
    bool ascending = true;
    int k = 0;
    const QStringList fields = {"sum", "title", "number"};
    for (auto _ : state) {
        grid.sortBy(fields[k++ % fields.size()], ascending);
        ascending = !ascending;
        QApplication::processEvents();
        benchmark::DoNotOptimize(grid.sourceRowAt(0));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GridSort)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
