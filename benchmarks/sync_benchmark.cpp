// The table sync against the fake backend on this machine: a first full sync of 100,000 rows
// compared with inserting the same rows into SQLite in one transaction, and an incremental sync
// with nothing to send compared with one request round trip to the same server. Each prints a
// summary line with its ratio.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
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
void BM_FirstFullSyncOf100kRows(benchmark::State &state)
{
    const std::vector<Json> rows = groupRows();
    std::vector<double> syncs, bares, tables, servers, ratios, tableRatios;
    for (auto _ : state) {
        state.PauseTiming();
        FakeBackend backend;
        backend.start();
        FakeDatastore server(backend);
        server.allowTeam("team", "token");
        server.seedRows("team", "CheckGroups", rows);
        SyncTestDevice device(backend.baseUrl(), "team", "token");
        const double bare = rawInsertMs(rows, device.folder + "/raw.db", "t", true);
        QTemporaryDir scratch;
        {
            SyncTestDevice empty(backend.baseUrl(), "team", "token"); // a fresh workspace's tables
            QFile::copy(empty.folder + QLatin1Char('/') + AppDatabase::databaseFileName, scratch.filePath("table.db"));
        }
        const double table = rawInsertMs(rows, scratch.filePath("table.db"), "CheckGroups", false);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        const SyncResult result = device.sync();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        if (!result.success || result.totalReceived() != kRows)
            state.SkipWithError("the sync did not receive every row");
        syncs.push_back(ms);
        bares.push_back(bare);
        tables.push_back(table);
        servers.push_back(double(server.lastSyncHandlingMs()));
        ratios.push_back(ms / bare);
        tableRatios.push_back(ms / table);
        state.ResumeTiming();
    }
    state.counters["sync_ms"] = median(syncs);
    state.counters["server_ms"] = median(servers); // the fake's own share
    state.counters["bare_insert_ms"] = median(bares);
    state.counters["table_insert_ms"] = median(tables);
    state.counters["ratio"] = median(ratios);
    state.counters["table_ratio"] = median(tableRatios);
    std::printf("first full sync of %d rows: %.0f ms (the fake's handling %.0f ms); plain inserts %.0f ms into a bare table "
                "= %.2fx, %.0f ms into the CheckGroups table = %.2fx (limit 3x; medians of %zu rounds)\n",
                kRows, median(syncs), median(servers), median(bares), median(ratios), median(tables), median(tableRatios),
                syncs.size());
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

void BM_IncrementalSyncWithNothingToSend(benchmark::State &state)
{
    const int groups = int(state.range(0));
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
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const SyncResult r = device.sync();
        state.counters["sync_ms"] = double(t.nsecsElapsed()) / 1e6;
        if (!r.success || r.totalSent() != 0)
            state.SkipWithError("the incremental sync failed or sent rows");
    }
    // The syncs and the round trips taken in turn, so that both meet the same machine.
    const auto [sync, trip] = bench::sideBySideMs([&] { return device.sync().success; },
                                                  [&] { return *awaitTask(roundTrip(network, backend.baseUrl() + "/ping")); }, 201);
    state.counters["sync_ms"] = sync;
    state.counters["server_ms"] = double(server.lastSyncHandlingMs());
    state.counters["round_trip_ms"] = trip;
    state.counters["ratio"] = sync / trip;
    std::printf("incremental sync with nothing to send, %d rows stored: %.3f ms / one round trip %.3f ms = %.2fx (limit 2x)\n",
                groups, sync, trip, sync / trip);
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
    return 0;
}
