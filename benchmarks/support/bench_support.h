#pragma once
// What every benchmark program shares: a private home folder (so the preferences and data the code
// under measurement reads never touch the real ones), the median of repeated timed runs, and the raw
// SQLite reader the data-access figures are compared with.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace korvel::bench {

// Points HOME and the XDG folders at a temporary folder for as long as it lives.
class PrivateHome {
public:
    PrivateHome()
    {
        qputenv("HOME", _dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", _dir.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", _dir.filePath(QStringLiteral("data")).toUtf8());
    }

private:
    QTemporaryDir _dir;
};

// The median wall time of `runs` calls, in milliseconds.
template <typename Fn>
double medianMs(Fn fn, int runs = 9)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(fn());
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Wall times of `a` and `b` in milliseconds over runs taken in turn, so that both meet the same
// machine: a side-by-side ratio stays fair while other work comes and goes.
struct SideBySide {
    double a = 0, aMin = 0, aMax = 0; // median, fastest, slowest
    double b = 0, bMin = 0, bMax = 0;
};

template <typename A, typename B>
SideBySide sideBySide(A a, B b, int runs = 15)
{
    std::vector<double> ta, tb;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(a());
        ta.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        benchmark::DoNotOptimize(b());
        tb.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ta.begin(), ta.end());
    std::sort(tb.begin(), tb.end());
    return {ta[ta.size() / 2], ta.front(), ta.back(), tb[tb.size() / 2], tb.front(), tb.back()};
}

// The median wall times of `a` and `b` in milliseconds, their runs taken in turn.
template <typename A, typename B>
std::pair<double, double> sideBySideMs(A a, B b, int runs = 15)
{
    const SideBySide t = sideBySide(a, b, runs);
    return {t.a, t.b};
}

// A statement prepared once on a raw connection and reused, as the fastest reader would.
inline sqlite3_stmt *prepareOn(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        std::abort();
    return stmt;
}

// Touches every column of every row the way a reader must: its type and its value or bytes.
inline std::size_t stepAll(sqlite3_stmt *s)
{
    std::size_t sum = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        const int n = sqlite3_column_count(s);
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(s, i)) {
            case SQLITE_INTEGER: sum += std::size_t(sqlite3_column_int64(s, i)); break;
            case SQLITE_FLOAT: sum += std::size_t(sqlite3_column_double(s, i)); break;
            case SQLITE_TEXT:
                sum += std::size_t(*sqlite3_column_text(s, i));
                sum += std::size_t(sqlite3_column_bytes(s, i));
                break;
            default: break;
            }
        }
    }
    sqlite3_reset(s);
    return sum;
}

} // namespace korvel::bench
