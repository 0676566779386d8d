#pragma once
// A workspace folder in a temporary directory with an AppDatabase over it, published as the mounted
// database for the fixture's lifetime.
#include "database/app_database.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Readable QString values in assertion messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace korvel::test {

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_tmp.isValid());
        folder = _tmp.filePath(QStringLiteral("workspaces/ws1"));
        db = AppDatabase::forWorkspaceFolder(folder);
        AppDatabase::publish(db, folder);
    }
    void TearDown() override
    {
        AppDatabase::unpublish();
        db->close();
    }

    QString filePath() const { return QDir(folder).filePath(AppDatabase::databaseFileName); }

    qint64 count(const QString &table, const QString &where = QString())
    {
        const QString sql = QStringLiteral("SELECT COUNT(*) AS n FROM \"%1\"%2")
                                .arg(table, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
        return db->select(sql).at(0).integer(u"n");
    }

    QTemporaryDir _tmp;
    QString folder;
    std::shared_ptr<AppDatabase> db;
};

} // namespace korvel::test
