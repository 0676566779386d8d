#pragma once
// Decodes an .xlsx package (a zip of XML parts) into sheets of typed cells: shared and inline
// strings, numbers (integer or floating), booleans, formulas, and numbers that a date style marks
// as dates. Rows and cells are placed by their references, so sparse sheets keep their shape.
// Every limit of ExcelConfig is enforced while inflating and parsing, never after.
#include <QByteArray>
#include <QString>
#include <stdexcept>
#include <vector>

#include "excel/excel_config.h"

namespace korvel {

struct XlsxCell {
    enum class Kind { empty, text, formula, date, floating, integer, boolean };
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

class XlsxPackage {
public:
    // The sheets in workbook order. Throws ExcelReadError.
    static std::vector<XlsxSheetData> decode(const QByteArray &bytes, const ExcelConfig &config);

    // The inflated parts only (what decode must at least do), for measuring the parser's share.
    static qint64 inflateAll(const QByteArray &bytes, const ExcelConfig &config);

    // "yyyy/MM/dd" of the day of an Excel serial number.
    static QString serialDateText(double serial, bool date1904);
    // Whether a number format code shows a date or a time.
    static bool isDateFormatCode(const QString &code);
};

} // namespace korvel
