#pragma once
// Decodes an .xlsx package (a zip of XML parts) into sheets of typed cells: shared and inline
// strings, numbers (integer or floating), booleans, formulas, and numbers that a date style marks
// as dates. Rows and cells are placed by their references, so sparse sheets keep their shape.
// Every limit of ExcelConfig is enforced while inflating and parsing, never after.
#include <QByteArray>
#include <QString>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "excel/excel_config.h"

namespace korvel {

struct XlsxCell {
    enum class Kind : quint8 { empty, text, formula, date, floating, integer, boolean };
    Kind kind = Kind::empty;
    QString text;     // text, formula text, the date's text form
    double number = 0; // floating
    qint64 integer = 0;
    bool flag = false;
};

struct XlsxSheetData {
    QString name;
    // From row 1 to the last row holding a value, each as wide as the widest such row.
    std::vector<std::vector<XlsxCell>> rows;
};

// A workbook the reader refuses; the kind decides the text the user sees.
class ExcelReadError : public std::runtime_error {
public:
    enum class Kind { tooManyRows, malformed };
    ExcelReadError(Kind kind, const std::string &what) : std::runtime_error(what), _kind(kind) {}
    Kind kind() const { return _kind; }

private:
    Kind _kind;
};

// One cell of a sheet as the package holds it: its place, its type and where its value is. Texts
// stay UTF-8 until a reader asks for them (XlsxWorkbookCells::text).
// In 32 bytes: a sheet holds tens of thousands of them.
struct XlsxCellValue {
    qint32 row = 0;    // 1-based
    qint32 column = 0; // 0-based
    qint32 shared = -1;    // text of the shared-string table, by index
    quint32 textBegin = 0; // otherwise the text's bytes in the sheet's text
    quint32 textSize = 0;
    XlsxCell::Kind kind = XlsxCell::Kind::empty;
    bool flag = false;     // boolean
    union {
        double number = 0; // floating
        qint64 integer;
    };
};
static_assert(sizeof(XlsxCellValue) == 32);

// A sheet's cells in reading order: by row, then by column, one cell per place (of a place given
// twice the last one holds), cells without a value left out.
struct XlsxSheetCells {
    QString name;
    std::vector<XlsxCellValue> cells;
    std::string text; // UTF-8 of the texts not taken from the shared-string table
};

// The sheets of a workbook with its shared strings; a shared string becomes a QString the first
// time a cell of it is read, so the table's unread entries cost no conversion.
class XlsxWorkbookCells {
public:
    std::vector<XlsxSheetCells> sheets;

    // The text of a text, formula or date cell of the sheet.
    QString text(const XlsxSheetCells &sheet, const XlsxCellValue &cell) const
    {
        if (cell.shared >= 0)
            return sharedString(std::size_t(cell.shared));
        return QString::fromUtf8(sheet.text.data() + cell.textBegin, qsizetype(cell.textSize));
    }
    const QString &sharedString(std::size_t index) const
    {
        if (!_made[index]) {
            const auto [begin, size] = _sharedSpans[index];
            _shared[index] = QString::fromUtf8(_sharedText.data() + begin, qsizetype(size));
            _made[index] = 1;
        }
        return _shared[index];
    }

private:
    friend class XlsxPackage;
    std::string _sharedText;
    std::vector<std::pair<quint32, quint32>> _sharedSpans;
    mutable std::vector<QString> _shared;
    mutable std::vector<char> _made;
};

class XlsxPackage {
public:
    // The sheets in workbook order, as cells. Throws ExcelReadError.
    static XlsxWorkbookCells read(const QByteArray &bytes, const ExcelConfig &config);
    // The same laid out as a grid of typed cells. Throws ExcelReadError.
    static std::vector<XlsxSheetData> decode(const QByteArray &bytes, const ExcelConfig &config);

    // Every part inflated through libzip's own reading and nothing else: the floor the reader is
    // measured against (the reader itself inflates deflated parts in one call, faster).
    static qint64 inflateAll(const QByteArray &bytes, const ExcelConfig &config);

    // "yyyy/MM/dd" of the day of an Excel serial number.
    static QString serialDateText(double serial, bool date1904);
    // Whether a number format code shows a date or a time.
    static bool isDateFormatCode(const QString &code);
};

} // namespace korvel
