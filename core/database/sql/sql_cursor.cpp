/*
 * Implements the out-of-line reads of SqlCursor over its three backings: a live SQLite statement,
 * a row already read into SqlValues, or copied cells with a shared byte buffer. Each read tests
 * _stmt first, then _cells, and falls back to the row. copyCells turns any backing into the copied
 * form, so a row's values can be kept after the statement has stepped on.
 */
#include "database/sql/sql_cursor.h"

#include <sqlite3.h>

namespace korvel {

int SqlCursor::columnCount() const
{
    if (_stmt)
        return sqlite3_column_count(_stmt);
    // A copied row keeps no count of its own, so it reports the count its constructor was given; a
    // read row reports its size.
    return _cells ? _columns : int(_row->size());
}

SqlCellType SqlCursor::rowType(int i) const
{
    const SqlValue &v = _row->at(i);
    // Relies on SqlValue's alternative order: indexes 1 to 4 hold integer, real, text and blob,
    // and index 0 or any other index reads as null.
    switch (v.index()) {
    case 1: return SqlCellType::integer;
    case 2: return SqlCellType::real;
    case 3: return SqlCellType::text;
    case 4: return SqlCellType::blob;
    default: return SqlCellType::null;
    }
}

SqlValue SqlCursor::value(int i) const
{
    // A read row already holds SqlValues, so the cell is returned as stored; the other two
    // backings are rebuilt through the typed reads.
    if (!_stmt && !_cells)
        return _row->at(i);
    switch (type(i)) {
    case SqlCellType::integer: return integer(i);
    case SqlCellType::real: return real(i);
    case SqlCellType::text: return text(i);
    case SqlCellType::blob: {
        // A copied blob is served by utf8(), which reads text and blob cells alike from the shared
        // buffer.
        if (_cells)
            return utf8(i).toByteArray();
        const auto *p = static_cast<const char *>(sqlite3_column_blob(_stmt, i));
        return QByteArray(p, sqlite3_column_bytes(_stmt, i));
    }
    case SqlCellType::null: break;
    }
    return std::monostate{};
}

qint64 SqlCursor::rowInteger(int i) const
{
    const auto *v = std::get_if<qint64>(&_row->at(i));
    // Only an integer alternative is read; any other alternative, including a double, gives 0.
    return v ? *v : 0;
}

double SqlCursor::rowReal(int i) const
{
    const auto *v = std::get_if<double>(&_row->at(i));
    // Only a double is read, so an integer alternative gives 0.0 here, although real() converts a
    // copied cell's integer.
    return v ? *v : 0.0;
}

QString SqlCursor::text(int i) const
{
    if (_stmt) {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(_stmt, i));
        return QString::fromUtf8(p, sqlite3_column_bytes(_stmt, i));
    }
    if (_cells)
        return _cells[i].type == SqlCellType::text ? QString::fromUtf8(utf8(i)) : QString();
    const auto *v = std::get_if<QString>(&_row->at(i));
    return v ? *v : QString();
}

void SqlCursor::copyCells(int columns, std::vector<CopiedCell> &cells, std::string &bytes) const
{
    // Appends after any cells already there, so one vector can hold many rows back to back, with
    // offsets counted into the whole of bytes.
    const std::size_t first = cells.size();
    cells.resize(first + std::size_t(columns));
    CopiedCell *out = cells.data() + first;
    // Offsets rather than pointers, because later appends may move the string's storage. For
    // example, with 10 bytes already kept, the text "abc" gets offset 10 and size 3, leaving 13
    // bytes.
    const auto keep = [&bytes](CopiedCell &cell, const void *data, int size) {
        cell.v.offset = bytes.size();
        cell.size = quint32(size);
        if (size > 0)
            bytes.append(static_cast<const char *>(data), std::size_t(size));
    };
    if (_stmt) {
        // Each cell's value read once: the connection is this thread's for the visit, and the
        // value is not kept past it.
        for (int i = 0; i < columns; ++i) {
            sqlite3_value *value = sqlite3_column_value(_stmt, i);
            CopiedCell &cell = out[i];
            switch (sqlite3_value_type(value)) {
            case SQLITE_INTEGER:
                cell.type = SqlCellType::integer;
                cell.v.integer = sqlite3_value_int64(value);
                break;
            case SQLITE_FLOAT:
                cell.type = SqlCellType::real;
                cell.v.real = sqlite3_value_double(value);
                break;
            case SQLITE_TEXT: {
                cell.type = SqlCellType::text;
                const unsigned char *text = sqlite3_value_text(value);
                keep(cell, text, sqlite3_value_bytes(value));
                break;
            }
            case SQLITE_BLOB: {
                cell.type = SqlCellType::blob;
                const void *blob = sqlite3_value_blob(value);
                keep(cell, blob, sqlite3_value_bytes(value));
                break;
            }
            // NULL gets no bytes, and its fields keep the zeroes that resize gave them.
            default: cell.type = SqlCellType::null; break;
            }
        }
        return;
    }
    for (int i = 0; i < columns; ++i) {
        CopiedCell &cell = out[i];
        cell.type = type(i);
        switch (cell.type) {
        case SqlCellType::integer: cell.v.integer = integer(i); break;
        case SqlCellType::real: cell.v.real = real(i); break;
        case SqlCellType::text:
        case SqlCellType::blob: {
            // A row already read holds a blob as bytes, a text as UTF-16.
            const QByteArray *blob = _row && cell.type == SqlCellType::blob ? std::get_if<QByteArray>(&_row->at(i)) : nullptr;
            // Text goes through utf8(). For a read row, that call encodes into _scratch, and the
            // result is appended before the next cell overwrites it.
            const QByteArrayView b = blob ? QByteArrayView(*blob) : utf8(i);
            keep(cell, b.data(), int(b.size()));
            break;
        }
        case SqlCellType::null: break;
        }
    }
}

QByteArrayView SqlCursor::rowUtf8(int i) const
{
    // A row already read holds UTF-16; its UTF-8 form lives in a buffer of the cursor's own.
    const auto *v = std::get_if<QString>(&_row->at(i));
    // Each call overwrites _scratch, so a view returned by an earlier call on this cursor no
    // longer holds.
    _scratch = v ? v->toUtf8() : QByteArray();
    return QByteArrayView(_scratch);
}

} // namespace korvel
