// Rendering the "check_group_list" report of 500 cheque groups with ten cheques each through the
// shipped template package: render context, the template's scripts and EJS in a fresh runtime,
// and the queries through the fetch bridge to the local report server (with the raas of every
// group computed server-side). Prints the split of the last render: context, JavaScript, I/O.
#include <benchmark/benchmark.h>

#include "support/bench_support.h"

#include <QCoreApplication>
#include <QDate>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QCoro/QCoroTask>
#include <cstdio>
#include <random>

#include "database/app_database.h"
#include "report/report_builder_kit.h"

using namespace korvel;

namespace {

constexpr int kGroups = 500;
constexpr int kCheques = 10;

template <typename T>
T run(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::optional<T> value;
    std::exception_ptr error;
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            value.emplace(co_await task);
        } catch (...) {
            error = std::current_exception();
        }
        loop.quit();
    }();
    if (!value && !error)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return *value;
}

struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db;
    std::unique_ptr<ReportBuilderKit> kit;
    ReportRenderRequest request;

    Fixture()
    {
        const QString folder = dir.filePath(QStringLiteral("workspaces/bench"));
        db = AppDatabase::forWorkspaceFolder(folder);
        AppDatabase::publish(db, folder);
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> startDay(0, 3000), dueDays(0, 400), thousands(1, 500000);
        const qint64 base = QDate(2020, 1, 1).startOfDay().toMSecsSinceEpoch();
        BatchStatement groups{QStringLiteral("INSERT INTO \"CheckGroups\" (\"uuid\", \"name\", \"payee\", \"color_id\", "
                                             "\"offset_date\", \"interest_percent\", \"imported_from\", \"order\", "
                                             "\"created_at\", \"created_by\", \"description\") "
                                             "VALUES (?, ?, ?, 'none', ?, 2.5, 'none', ?, ?, 'user', '')"),
                              {}};
        BatchStatement cheques{QStringLiteral("INSERT INTO \"CheckDetails\" (\"uuid\", \"check_group_id\", \"price\", "
                                              "\"date\", \"is_active\", \"created_at\", \"description\") "
                                              "VALUES (?, ?, ?, ?, 1, ?, ?)"),
                               {}};
        for (int g = 0; g < kGroups; ++g) {
            const QString gid = QStringLiteral("00000000-0000-4000-8000-%1").arg(g, 12, 10, QLatin1Char('0'));
            const qint64 start = base + qint64(startDay(rng)) * 86400000;
            groups.argSets.push_back({gid, QStringLiteral("Group %1").arg(g), QStringLiteral("Payee"), start, double(g), start});
            request.data.ids << gid;
            for (int c = 0; c < kCheques; ++c)
                cheques.argSets.push_back({QStringLiteral("10000000-0000-4000-8000-%1").arg(g * kCheques + c, 12, 10, QLatin1Char('0')),
                                           gid, double(thousands(rng)) * 1000.0, start + qint64(dueDays(rng)) * 86400000, start,
                                           QStringLiteral("cheque")});
        }
        db->batch({groups, cheques});
        kit = std::make_unique<ReportBuilderKit>(QCoreApplication::applicationDirPath() + QStringLiteral("/data/assets/templates"),
                                                 dir.filePath(QStringLiteral("docs")), [] { return QStringLiteral("fa"); });
        run(kit->ensureTemplatesReady(true));
        kit->startServer(0);
        request.templateModel = kit->registry().getByCategory(QStringLiteral("check_group_list")).at(0);
        request.config = ReportPrintConfig::defaultRecord();
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_RenderChequeGroupList(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(run(f.kit->renderTemplate(f.request)));
    const ReportRenderTimings &t = f.kit->renderEngine().lastTimings();
    state.counters["context_ms"] = double(t.contextNs) / 1e6;
    state.counters["javascript_ms"] = double(t.javascriptNs) / 1e6;
    state.counters["io_ms"] = double(t.ioNs) / 1e6;
    state.counters["requests"] = t.requests;
}
BENCHMARK(BM_RenderChequeGroupList)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    const bench::PrivateHome home; // the preferences and data stay out of the real home folder
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
