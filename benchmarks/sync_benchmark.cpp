// The table sync against the fake backend on this machine: a first full sync of 100,000 rows
// compared with inserting the same rows into SQLite in one transaction, and an incremental sync
// with nothing to send compared with one request round trip to the same server. Each prints a
// summary line with its ratio.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <optional>
#include <cstdio>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QCoro/QCoroNetworkReply>

#include "support/bench_support.h"
#include "support/fake_datastore.h"
#include "support/sync_test_device.h"
#include "preferences/korvel_preference.h"

using namespace korvel;
using namespace korvel::test;
using Json = nlohmann::ordered_json;

namespace {

constexpr int kRows = 100'000;

std::vector<Json> groupRows()
{
    std::vector<Json> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i)
        rows.push_back(Json{{"changed_at", 1'700'000'000'000LL + i}, {"is_deleted", 0}, {"sync_ver", 0},
                            {"uuid", QStringLiteral("g-%1").arg(i, 6, 10, QLatin1Char('0')).toStdString()},
                            {"name", QStringLiteral("Group %1").arg(i).toStdString()}, {"payee", "Payee"}, {"color_id", 0},
                            {"offset_date", 0}, {"is_advanced", 0}, {"interest_percent", 0.0}, {"imported_from", "none"}});
    return rows;
}

// The same rows inserted by one prepared statement in one transaction on a raw connection, into
// `table` of the database file at `path` (created as an eleven-column table with only its primary
// key when `create`).
double rawInsertMs(const std::vector<Json> &rows, const QString &path, const char *table, bool create)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    if (create)
        sqlite3_exec(db, "CREATE TABLE t (changed_at INTEGER, is_deleted INTEGER, sync_ver INTEGER, uuid TEXT PRIMARY KEY, name TEXT, "
                         "payee TEXT, color_id INTEGER, offset_date INTEGER, is_advanced INTEGER, interest_percent REAL, imported_from TEXT)",
                     nullptr, nullptr, nullptr);
    QElapsedTimer t;
    t.start();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    const std::string sql = std::string("INSERT INTO \"") + table
                            + "\" (changed_at, is_deleted, sync_ver, uuid, name, payee, color_id, offset_date, is_advanced, "
                              "interest_percent, imported_from) VALUES (?,?,?,?,?,?,?,?,?,?,?)";
    sqlite3_stmt *st = bench::prepareOn(db, sql.c_str());
    for (const Json &r : rows) {
        sqlite3_bind_int64(st, 1, r["changed_at"].get<qint64>());
        sqlite3_bind_int64(st, 2, 0);
        sqlite3_bind_int64(st, 3, 1);
        const std::string uuid = r["uuid"].get<std::string>(), name = r["name"].get<std::string>();
        sqlite3_bind_text(st, 4, uuid.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 5, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 6, "Payee", -1, SQLITE_STATIC);
        sqlite3_bind_int64(st, 7, 0);
        sqlite3_bind_int64(st, 8, 0);
        sqlite3_bind_int64(st, 9, 0);
        sqlite3_bind_double(st, 10, 0.0);
        sqlite3_bind_text(st, 11, "none", -1, SQLITE_STATIC);
        if (sqlite3_step(st) != SQLITE_DONE)
            std::abort();
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    sqlite3_close(db);
    return ms;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Each round starts from a fresh server and device. The plain inserts run in the same round, just
// before the sync, so both meet the same machine; the figures are the medians over the rounds
// (every commit waits for the disk, whose time varies from one commit to the next).
//   bare:  into an eleven-column table with only its primary key;
//   table: into the workspace's own CheckGroups table (its columns and indexes), where the sync
//          writes the same rows.
struct FullSyncRound {
    double sync = 0, server = 0, bare = 0, table = 0;
    bool complete = false;
};

FullSyncRound fullSyncRound(const std::vector<Json> &rows, benchmark::State *state)
{
    FakeBackend backend;
    backend.start();
    FakeDatastore server(backend);
    server.allowTeam("team", "token");
    server.seedRows("team", "CheckGroups", rows);
    SyncTestDevice device(backend.baseUrl(), "team", "token");
    FullSyncRound round;
    round.bare = rawInsertMs(rows, device.folder + "/raw.db", "t", true);
    QTemporaryDir scratch;
    {
        SyncTestDevice empty(backend.baseUrl(), "team", "token"); // a fresh workspace's tables
        QFile::copy(empty.folder + QLatin1Char('/') + AppDatabase::databaseFileName, scratch.filePath("table.db"));
    }
    round.table = rawInsertMs(rows, scratch.filePath("table.db"), "CheckGroups", false);
    if (state)
        state->ResumeTiming();
    QElapsedTimer t;
    t.start();
    const SyncResult result = device.sync();
    round.sync = double(t.nsecsElapsed()) / 1e6;
    if (state)
        state->PauseTiming();
    round.server = double(server.lastSyncHandlingMs());
    round.complete = result.success && result.totalReceived() == kRows;
    return round;
}

// The medians of the rounds taken, and of each round's two ratios.
struct FullSyncFigures {
    double sync = 0, server = 0, bare = 0, table = 0, ratio = 0, tableRatio = 0, ratioMin = 0, ratioMax = 0,
           tableRatioMin = 0, tableRatioMax = 0;
    std::size_t rounds = 0;
};
std::optional<FullSyncFigures> fullSyncFigures;

FullSyncFigures summarise(const std::vector<FullSyncRound> &rounds)
{
    std::vector<double> syncs, servers, bares, tables, ratios, tableRatios;
    for (const FullSyncRound &r : rounds) {
        syncs.push_back(r.sync);
        servers.push_back(r.server);
        bares.push_back(r.bare);
        tables.push_back(r.table);
        ratios.push_back(r.sync / r.bare);
        tableRatios.push_back(r.sync / r.table);
    }
    const auto [ratioMin, ratioMax] = std::minmax_element(ratios.begin(), ratios.end());
    const auto [tableMin, tableMax] = std::minmax_element(tableRatios.begin(), tableRatios.end());
    return {median(syncs), median(servers), median(bares), median(tables), median(ratios), median(tableRatios),
            *ratioMin, *ratioMax, *tableMin, *tableMax, rounds.size()};
}

void BM_FirstFullSyncOf100kRows(benchmark::State &state)
{
    const std::vector<Json> rows = groupRows();
    std::vector<FullSyncRound> rounds;
    for (auto _ : state) {
        state.PauseTiming();
        rounds.push_back(fullSyncRound(rows, &state));
        if (!rounds.back().complete)
            state.SkipWithError("the sync did not receive every row");
        state.ResumeTiming();
    }
    const FullSyncFigures f = summarise(rounds);
    state.counters["sync_ms"] = f.sync;
    state.counters["server_ms"] = f.server; // the fake's own share
    state.counters["bare_insert_ms"] = f.bare;
    state.counters["table_insert_ms"] = f.table;
    state.counters["ratio"] = f.ratio;
    state.counters["table_ratio"] = f.tableRatio;
    fullSyncFigures = f;
}
BENCHMARK(BM_FirstFullSyncOf100kRows)->Unit(benchmark::kMillisecond)->Iterations(5);

QCoro::Task<bool> roundTrip(QNetworkAccessManager &network, const QString &url)
{
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Content-Type", "application/json");
    QNetworkReply *reply = network.post(request, QByteArray("{}"));
    co_await reply;
    reply->deleteLater();
    co_return reply->error() == QNetworkReply::NoError;
}

// An incremental sync with nothing to send against one request round trip to the same server,
// taken in turn so that both meet the same machine.
struct IncrementalFigures {
    bench::SideBySide times;
    double server = 0;
    bool complete = false;
};
std::map<int, IncrementalFigures> incrementalFigures;

IncrementalFigures incremental(int groups, int runs, benchmark::State *state)
{
    FakeBackend backend;
    backend.start();
    backend.on("/ping", [](const FakeBackend::Request &) { return FakeBackend::json(Json{{"status", 0}}); });
    FakeDatastore server(backend);
    server.allowTeam("team", "token");
    std::vector<Json> rows = groupRows();
    rows.resize(std::size_t(groups));
    server.seedRows("team", "CheckGroups", rows);
    SyncTestDevice device(backend.baseUrl(), "team", "token");
    device.sync(); // the first, full one
    QNetworkAccessManager network;
    awaitTask(roundTrip(network, backend.baseUrl() + "/ping"));
    IncrementalFigures f;
    f.complete = true;
    if (state) {
        for (auto _ : *state) {
            const SyncResult r = device.sync();
            f.complete = f.complete && r.success && r.totalSent() == 0;
        }
    }
    f.times = bench::sideBySide(
        [&] {
            const SyncResult r = device.sync();
            f.complete = f.complete && r.success && r.totalSent() == 0;
            return r.success;
        },
        [&] { return *awaitTask(roundTrip(network, backend.baseUrl() + "/ping")); }, runs);
    f.server = double(server.lastSyncHandlingMs());
    return f;
}

void BM_IncrementalSyncWithNothingToSend(benchmark::State &state)
{
    const int groups = int(state.range(0));
    const IncrementalFigures f = incremental(groups, 201, &state);
    if (!f.complete)
        state.SkipWithError("the incremental sync failed or sent rows");
    state.counters["sync_ms"] = f.times.a;
    state.counters["server_ms"] = f.server;
    state.counters["round_trip_ms"] = f.times.b;
    state.counters["ratio"] = f.times.a / f.times.b;
    incrementalFigures[groups] = f;
}
BENCHMARK(BM_IncrementalSyncWithNothingToSend)->Arg(10)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    bench::PrivateHome home;
    QGuiApplication app(argc, argv);
    KorvelPreference::initSP();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The summary, from the benchmarks' own rounds, or from rounds taken now for those that did
    // not run (--benchmark_filter=NONE gives the summary alone).
    if (!fullSyncFigures) {
        const std::vector<Json> rows = groupRows();
        std::vector<FullSyncRound> rounds;
        for (int i = 0; i < 5; ++i)
            rounds.push_back(fullSyncRound(rows, nullptr));
        fullSyncFigures = summarise(rounds);
    }
    for (const int groups : {10, 100'000})
        if (!incrementalFigures.count(groups))
            incrementalFigures[groups] = incremental(groups, 201, nullptr);
    const FullSyncFigures &f = *fullSyncFigures;
    const bench::SideBySide &small = incrementalFigures[10].times, &large = incrementalFigures[100'000].times;
    std::printf("\nfirst full sync of %d rows %.0f ms (the fake's handling %.0f ms) / plain inserts into a bare table %.0f ms "
                "= %.2fx (%.2f-%.2f, limit 3.5x), into the CheckGroups table %.0f ms = %.2fx (%.2f-%.2f, limit 3x), medians "
                "of %zu rounds; incremental sync with nothing to send, 10 rows stored %.3f ms / one round trip %.3f ms = "
                "%.2fx, 100,000 rows stored %.3f ms / %.3f ms = %.2fx (limit 2x), 201 rounds in turn\n",
                kRows, f.sync, f.server, f.bare, f.ratio, f.ratioMin, f.ratioMax, f.table, f.tableRatio, f.tableRatioMin,
                f.tableRatioMax, f.rounds, small.a, small.b, small.a / small.b, large.a, large.b, large.a / large.b);
    return 0;
}
