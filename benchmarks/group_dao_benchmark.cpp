// 10,000 cheque groups of ten cheques each in a workspace database: the list query sorted by
// raas date (load, join, raas of every group, sort) against raw SQLite reads of the same rows,
// which step the statements and touch every column without building any value. Two raw forms:
// the one joined SELECT of groups, live cheques and images, and the plain scans of the two
// tables. Prints the ratios at the end.
#include <benchmark/benchmark.h>

#include "support/bench_support.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "database/app_database.h"
#include "support/cheque_workspace.h"
#include "database/dao/check_group_dao.h"
#include "group_kind/group_list_kind.h"

using namespace korvel;

namespace {


using bench::kGroups;
using bench::kCheques;
using bench::workspace;
using bench::prepared;
using bench::stepAll;

std::size_t rawJoined()
{
    static sqlite3_stmt *stmt = prepared(
                                  "SELECT * FROM \"CheckGroups\" AS \"g\" LEFT OUTER JOIN \"CheckDetails\" AS \"d\" ON "
                                  "\"d\".\"check_group_id\" = \"g\".\"uuid\" AND \"d\".\"is_deleted\" IS NOT 1 "
                                  "LEFT OUTER JOIN \"Media\" AS \"m\" ON \"m\".\"uuid\" = \"g\".\"media_id\" "
                                  "WHERE \"g\".\"is_deleted\" IS NOT 1");
    return stepAll(stmt);
}

std::size_t rawScans()
{
    static sqlite3_stmt *groups = prepared("SELECT * FROM \"CheckGroups\" WHERE \"is_deleted\" IS NOT 1");
    static sqlite3_stmt *cheques = prepared("SELECT * FROM \"CheckDetails\" WHERE \"is_deleted\" IS NOT 1");
    return stepAll(groups) + stepAll(cheques);
}

// The two statements the list query runs, through the application's connection and executor
// only: what is left of the query's time after this is the mapping, raas and sort.
std::size_t executorOnly()
{
    AppDatabase &db = *workspace().db;
    const SqlRows groups = db.select(QStringLiteral(
        "SELECT * FROM \"CheckGroups\" AS \"g\" LEFT OUTER JOIN \"Media\" AS \"m\" ON \"m\".\"uuid\" = "
        "\"g\".\"media_id\" WHERE \"g\".\"is_deleted\" IS NOT 1"));
    const SqlRows cheques = db.select(QStringLiteral(
        "SELECT * FROM \"CheckDetails\" AS \"d\" WHERE \"d\".\"is_deleted\" IS NOT 1"));
    return groups.size() + cheques.size();
}

std::size_t daoList()
{
    CheckGroupDao dao(workspace().db);
    dao.raasDateOf = ChequeListKind::raasDates();
    return dao.getCheckGroupsWithChecks(std::nullopt, ChequeGroupSortType::raasDate, true).size();
}

void BM_DaoListSortedByRaas(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(daoList());
}
void BM_RawJoinedSelect(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(rawJoined());
}
void BM_RawTableScans(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(rawScans());
}

void BM_ExecutorOnly(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(executorOnly());
}

BENCHMARK(BM_DaoListSortedByRaas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExecutorOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawJoinedSelect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawTableScans)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    const bench::PrivateHome home; // the preferences and data stay out of the real home folder
    QCoreApplication app(argc, argv);

    benchmark::Initialize(&argc, argv);
    workspace();
    if (daoList() != std::size_t(kGroups)) {
        std::fprintf(stderr, "the list query did not return every group\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();

    // Each side against the scans, taken in turn, so that both meet the same machine.
    const bench::SideBySide dao = bench::sideBySide(daoList, rawScans);
    const bench::SideBySide joined = bench::sideBySide(rawJoined, rawScans);
    const bench::SideBySide executor = bench::sideBySide(executorOnly, rawScans);
    std::printf("\nlist query sorted by raas date %.1f ms (%.1f-%.1f) / raw scans of the two tables %.1f ms (%.1f-%.1f), both "
                "with 64 MiB of page cache = %.2fx; raw joined SELECT of the same rows %.1f ms = %.2fx the scans, the query "
                "%.2fx the joined SELECT; its two statements through the executor alone %.1f ms = %.2fx the scans; medians "
                "of 15 rounds in turn\n",
                dao.a, dao.aMin, dao.aMax, dao.b, dao.bMin, dao.bMax, dao.a / dao.b, joined.a, joined.a / joined.b,
                dao.a / joined.a, executor.a, executor.a / executor.b);
    benchmark::Shutdown();
    AppDatabase::unpublish();
    return 0;
}
