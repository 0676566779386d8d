#pragma once
// A result row read in place, while its statement stands on it: the cells are typed and read by
// position without building a row of values. Valid only during the visit it is handed to.
#include "model/sql_value.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <sqlite3.h>

namespace korvel {

// Numbered as SQLite numbers its storage classes, null aside.
enum class SqlCellType { null, integer, real, text, blob };
static_assert(int(SqlCellType::integer) == SQLITE_INTEGER && int(SqlCellType::real) == SQLITE_FLOAT &&
              int(SqlCellType::text) == SQLITE_TEXT && int(SqlCellType::blob) == SQLITE_BLOB);

class SqlCursor {
public:
    // Over the row SQLite's statement stands on.
    explicit SqlCursor(sqlite3_stmt *stmt) : _stmt(stmt) {}
    // Over a row already read (executors that only give whole results).
    explicit SqlCursor(const SqlRow &row) : _row(&row) {}

    int columnCount() const;
    // The reads of a statement's row are inline: a list load makes millions of them.
    SqlCellType type(int i) const
    {
        if (!_stmt)
            return rowType(i);
        const int t = sqlite3_column_type(_stmt, i);
        return t >= SQLITE_INTEGER && t <= SQLITE_BLOB ? SqlCellType(t) : SqlCellType::null;
    }
    bool isNull(int i) const { return type(i) == SqlCellType::null; }
    // The cell as SqlRow would hold it (text as QString, blob as QByteArray).
    SqlValue value(int i) const;

    // Typed reads, each meaningful only for a cell of that type.
    qint64 integer(int i) const { return _stmt ? qint64(sqlite3_column_int64(_stmt, i)) : rowInteger(i); }
    double real(int i) const { return _stmt ? sqlite3_column_double(_stmt, i) : rowReal(i); }
    QString text(int i) const;
    // The text's UTF-8 bytes, valid until the cursor moves.
    QByteArrayView utf8(int i) const
    {
        if (!_stmt)
            return rowUtf8(i);
        // The text first: reading it may change the byte count (a number read as text).
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(_stmt, i));
        return QByteArrayView(p, sqlite3_column_bytes(_stmt, i));
    }

private:
    SqlCellType rowType(int i) const;
    qint64 rowInteger(int i) const;
    double rowReal(int i) const;
    QByteArrayView rowUtf8(int i) const;

    sqlite3_stmt *_stmt = nullptr;
    const SqlRow *_row = nullptr;
    mutable QByteArray _scratch;
};

// Called once per result row, in order.
using SqlRowVisitor = std::function<void(const SqlCursor &row)>;

} // namespace korvel
