#include "database/sql/sql_cursor.h"

#include <sqlite3.h>

namespace korvel {

int SqlCursor::columnCount() const { return _stmt ? sqlite3_column_count(_stmt) : _row->size(); }

SqlCellType SqlCursor::rowType(int i) const
{
    const SqlValue &v = _row->at(i);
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
    if (!_stmt)
        return _row->at(i);
    switch (type(i)) {
    case SqlCellType::integer: return integer(i);
    case SqlCellType::real: return real(i);
    case SqlCellType::text: return text(i);
    case SqlCellType::blob: {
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
    return v ? *v : 0;
}

double SqlCursor::rowReal(int i) const
{
    const auto *v = std::get_if<double>(&_row->at(i));
    return v ? *v : 0.0;
}

QString SqlCursor::text(int i) const
{
    if (_stmt) {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(_stmt, i));
        return QString::fromUtf8(p, sqlite3_column_bytes(_stmt, i));
    }
    const auto *v = std::get_if<QString>(&_row->at(i));
    return v ? *v : QString();
}

QByteArrayView SqlCursor::rowUtf8(int i) const
{
    // A row already read holds UTF-16; its UTF-8 form lives in a buffer of the cursor's own.
    const auto *v = std::get_if<QString>(&_row->at(i));
    _scratch = v ? v->toUtf8() : QByteArray();
    return QByteArrayView(_scratch);
}

} // namespace korvel
