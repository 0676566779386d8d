#pragma once
// The shared pieces of the Excel exchange: its limits, the typed column layout, the records a
// reader hands back and the cells a writer writes. Nothing here knows cheques or invoices.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace korvel {

struct ExcelConfig {
    // Largest workbook file the reader accepts, in bytes.
    qint64 maxFileBytes = 2'000'000;
    // Most data rows of a sheet (the header row not counted), read or written: whatever the
    // writer puts in one file the reader takes back.
    int maxRows = 3000;

    // A workbook is outside input: these bound what a small compressed file may make us hold.
    qint64 maxPartBytes = 32LL * 1024 * 1024;  // one inflated part of the package
    qint64 maxTotalBytes = 64LL * 1024 * 1024; // every inflated part together
    int maxColumns = 256;                      // widest row
    qint64 maxCells = 200'000;                 // cells of all sheets together
    int maxSharedStrings = 200'000;            // entries of the shared-string table
    int maxStringLength = 32'767;              // characters of one cell text (Excel's own limit)
    int maxSheets = 64;
    int maxParts = 10'000;                     // entries of the package

    // The reader's fixed texts, Persian in both interface languages.
    static inline const QString fileTooLargeText = QStringLiteral("سایز فایل بیش از حد مجاز");
    static inline const QString tooManyRowsText = QStringLiteral("تعداد ردیف بیش از حد مجاز");
    static inline const QString readErrorText = QStringLiteral("خواندن اطلاعات با خطا مواجه شد");
};

enum class ExcelColumnType { doubleType, intType, boolType, textType };

struct ExcelColumn {
    QString key;   // the record field the column feeds
    QString title; // header text in the interface language of the moment the layout was built
    ExcelColumnType type = ExcelColumnType::textType;
    // An empty text, "-" or a text that is not a number of the column's type gives the type's
    // default instead of no value.
    bool defaultWhenEmpty = false;
    // The same column's header in the other interface language: a workbook exported in one
    // language reads back in the other.
    QStringList otherTitles;
};

using ExcelValue = std::variant<double, qint64, bool, QString>;
// The keys of a value map are a layout's few column keys, mostly of different lengths: ordered by
// length first, a lookup is mostly decided without comparing characters.
struct ExcelKeyLess {
    bool operator()(const QString &a, const QString &b) const
    {
        if (a.size() != b.size())
            return a.size() < b.size();
        return std::char_traits<char16_t>::compare(reinterpret_cast<const char16_t *>(a.constData()),
                                                   reinterpret_cast<const char16_t *>(b.constData()), std::size_t(a.size()))
               < 0;
    }
};
using ExcelValueMap = std::map<QString, ExcelValue, ExcelKeyLess>;

template <typename T>
struct ExcelSheet {
    QString name;
    std::vector<T> rows;
};

enum class ExcelCellType { doubleType, intType, textType };

struct ExcelCell {
    std::variant<std::monostate, double, qint64, QString> value;
    ExcelCellType type = ExcelCellType::textType;

    static ExcelCell number(double v) { return {v, ExcelCellType::doubleType}; }
    static ExcelCell integer(qint64 v) { return {v, ExcelCellType::intType}; }
    static ExcelCell text(std::optional<QString> v)
    {
        ExcelCell c;
        if (v)
            c.value = std::move(*v);
        return c;
    }
};

struct ExcelRow {
    std::vector<ExcelCell> cells;
};

} // namespace korvel
