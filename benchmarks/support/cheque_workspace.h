#pragma once
// The workspace the cheque group benchmarks read: 10,000 cheque groups of ten cheques each, inserted
// with one batch into a temporary workspace database, and the raw SQLite reader they are compared
// with (a read-only connection with the product's page cache that steps statements and touches every
// column without building values).
#include <QDate>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <cstdlib>
#include <memory>
#include <random>

#include "database/app_database.h"
#include "support/bench_support.h"

namespace korvel::bench {

constexpr int kGroups = 10000;
constexpr int kCheques = 10;

// A temporary workspace database, mounted as the current one, with a raw read-only connection
// beside it; what it holds is the filling benchmark's.
struct BenchWorkspace {
    QTemporaryDir dir;
    QString folder;
    std::shared_ptr<AppDatabase> db;
    sqlite3 *raw = nullptr;
    sqlite3 *rawUnlocked = nullptr; // the same, opened without a connection lock as the product opens its own

    BenchWorkspace()
    {
        folder = dir.filePath(QStringLiteral("workspaces/bench"));
        db = AppDatabase::forWorkspaceFolder(folder);
        AppDatabase::publish(db, folder);
    }
    // After the rows are in: the raw connection sees them. It keeps as many pages as the
    // product's connection does (64 MiB), so that both sides of a comparison read from memory
    // alike.
    void openRaw()
    {
        const std::string path = (folder + QLatin1Char('/') + AppDatabase::databaseFileName).toStdString();
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_exec(raw, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
        // A connection in SQLite's default (serialized) mode takes and releases its lock on every
        // column read, which is much of a bare scan's time; the product's connection has no lock.
        sqlite3_open_v2(path.c_str(), &rawUnlocked, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_exec(rawUnlocked, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    }
};

struct Workspace : BenchWorkspace {
    Workspace()
    {
        fill();
        openRaw();
    }

    void fill()
    {
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> startDay(0, 3000), dueDays(0, 400), thousands(1, 500000);
        const qint64 base = QDate(2017, 1, 1).startOfDay().toMSecsSinceEpoch();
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
            groups.argSets.push_back(
                {gid, QStringLiteral("Group %1").arg(g), QStringLiteral("Payee %1").arg(g % 97), start, double(g), start});
            for (int c = 0; c < kCheques; ++c) {
                const QString cid = QStringLiteral("10000000-0000-4000-8000-%1").arg(g * kCheques + c, 12, 10, QLatin1Char('0'));
                cheques.argSets.push_back({cid, gid, double(thousands(rng)) * 1000.0,
                                           start + qint64(dueDays(rng)) * 86400000, start, QStringLiteral("cheque")});
            }
        }
        db->batch({groups, cheques});
    }
};

inline Workspace &workspace()
{
    static Workspace w;
    return w;
}

inline sqlite3_stmt *prepared(const char *sql) { return prepareOn(workspace().raw, sql); }
inline sqlite3_stmt *preparedUnlocked(const char *sql) { return prepareOn(workspace().rawUnlocked, sql); }

} // namespace korvel::bench
