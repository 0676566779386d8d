#pragma once
// A result row read in place, while its statement stands on it: the cells are typed and read by
// position without building a row of values. Valid only during the visit it is handed to.
#include "database/sql/sql_value.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>

struct sqlite3_stmt;

namespace korvel {

enum class SqlCellType { null, integer, real, text, blob };

class SqlCursor {
public:
    // Over the row SQLite's statement stands on.
    explicit SqlCursor(sqlite3_stmt *stmt) : _stmt(stmt) {}
    // Over a row already read (executors that only give whole results).
    explicit SqlCursor(const SqlRow &row) : _row(&row) {}

    int columnCount() const;
    SqlCellType type(int i) const;
    bool isNull(int i) const { return type(i) == SqlCellType::null; }
    // The cell as SqlRow would hold it (text as QString, blob as QByteArray).
    SqlValue value(int i) const;

    // Typed reads, each meaningful only for a cell of that type.
    qint64 integer(int i) const;
    double real(int i) const;
    QString text(int i) const;
    // The text's UTF-8 bytes, valid until the cursor moves.
    QByteArrayView utf8(int i) const;

private:
    sqlite3_stmt *_stmt = nullptr;
    const SqlRow *_row = nullptr;
    mutable QByteArray _scratch;
};

// Called once per result row, in order.
using SqlRowVisitor = std::function<void(const SqlCursor &row)>;

} // namespace korvel
