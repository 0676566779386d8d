#pragma once
// A result row read in place, while its statement stands on it: the cells are typed and read by
// position without building a row of values. Valid only during the visit it is handed to.
#include "model/sql_value.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <string>
#include <vector>
#include <sqlite3.h>

namespace korvel {

// Numbered as SQLite numbers its storage classes, null aside.
enum class SqlCellType { null, integer, real, text, blob };
static_assert(int(SqlCellType::integer) == SQLITE_INTEGER && int(SqlCellType::real) == SQLITE_FLOAT &&
              int(SqlCellType::text) == SQLITE_TEXT && int(SqlCellType::blob) == SQLITE_BLOB);

// One cell of a row copied out of its statement: its storage class and its number, or where its
// bytes (text as UTF-8, or a blob) lie in the buffer the copied row's cells share. Plain data, so
// that a run of them is made as zeroed memory; SqlCursor::copyCells fills every cell it makes.
struct CopiedCell {
    SqlCellType type;
    quint32 size; // text and blob: the number of bytes
    union {
        qint64 integer;
        double real;
        quint64 offset; // text and blob: where the bytes start
    } v;
};

class SqlCursor {
public:
    // Over the row SQLite's statement stands on.
    explicit SqlCursor(sqlite3_stmt *stmt) : _stmt(stmt) {}
    // Over a row already read (executors that only give whole results).
    explicit SqlCursor(const SqlRow &row) : _row(&row) {}
    // Over a row copied out of its statement: `columns` cells whose bytes lie in `bytes`.
    SqlCursor(const CopiedCell *cells, int columns, const char *bytes) : _cells(cells), _bytes(bytes), _columns(columns) {}

    int columnCount() const;
    // The reads of a statement's row are inline: a list load makes millions of them.
    SqlCellType type(int i) const
    {
        if (!_stmt)
            return _cells ? _cells[i].type : rowType(i);
        const int t = sqlite3_column_type(_stmt, i);
        return t >= SQLITE_INTEGER && t <= SQLITE_BLOB ? SqlCellType(t) : SqlCellType::null;
    }
    bool isNull(int i) const { return type(i) == SqlCellType::null; }
    // The cell as SqlRow would hold it (text as QString, blob as QByteArray).
    SqlValue value(int i) const;

    // Typed reads, each meaningful only for a cell of that type.
    qint64 integer(int i) const
    {
        if (_stmt)
            return qint64(sqlite3_column_int64(_stmt, i));
        return _cells ? (_cells[i].type == SqlCellType::integer ? _cells[i].v.integer : 0) : rowInteger(i);
    }
    double real(int i) const
    {
        if (_stmt)
            return sqlite3_column_double(_stmt, i);
        if (!_cells)
            return rowReal(i);
        return _cells[i].type == SqlCellType::real ? _cells[i].v.real
               : _cells[i].type == SqlCellType::integer ? double(_cells[i].v.integer)
                                                        : 0.0;
    }
    QString text(int i) const;
    // Appends the row's `columns` cells to `cells`, their text and blob bytes to `bytes`: the
    // row as a SqlCursor over the copies reads it.
    void copyCells(int columns, std::vector<CopiedCell> &cells, std::string &bytes) const;
    // The text's UTF-8 bytes, valid until the cursor moves.
    QByteArrayView utf8(int i) const
    {
        if (!_stmt) {
            if (!_cells)
                return rowUtf8(i);
            const CopiedCell &c = _cells[i];
            const bool bytes = c.type == SqlCellType::text || c.type == SqlCellType::blob;
            return bytes ? QByteArrayView(_bytes + c.v.offset, qsizetype(c.size)) : QByteArrayView();
        }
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
    const CopiedCell *_cells = nullptr;
    const char *_bytes = nullptr;
    int _columns = 0;
    mutable QByteArray _scratch;
};

// Called once per result row, in order.
using SqlRowVisitor = std::function<void(const SqlCursor &row)>;

} // namespace korvel
