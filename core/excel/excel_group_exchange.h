#pragma once
// Cheques and invoice rows in and out of workbooks: the two layouts, the records one row
// becomes, their checks, storing the sheets of a workbook as groups, and the export of every
// cheque or invoice row.
#include <QObject>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "excel/excel_config.h"
#include "model/color_tag_type.h"
#include "model/settlement_period_enum.h"
#include "shared/failure_model.h"
#include "utils/jalali_date.h"

namespace korvel {

class FileCacheManager;

// Day texts of a workbook: "1402/03/07" or "1402/3/7" (Jalali), and the Gregorian form the
// English export writes or a date cell gives, "2023/05/28". A year from 1700 on is Gregorian:
// the two calendars are some 621 years apart, so no real day of one reads as a day of the other.
class ExcelDateText {
public:
    static std::optional<JalaliDate> parse(const QString &text);
    static bool isDateValid(const QString &text);
    // Local start of the day, with the day normalisation every stored date gets. Only for
    // texts that parse.
    static qint64 dayMsecs(const QString &text);
    // The export's day text in the language's calendar, every part at full width ("1402/03/07" or
    // "2023/05/28"), so that a sheet sorted by its dates is in day order.
    static QString format(qint64 msecs, const QString &language);
};

// The workbook layouts: the columns the plain layout of another program has (price, date and the
// cheque's offset, or the invoice's term and its unit), then two that only an export of this
// program fills: the group the row belongs to, and the row's description. Both are optional when
// reading: a workbook without them gives one group per sheet, named after the sheet.
struct ChequeExcelModel {
    double price = 0;
    QString date;   // empty when the cell is
    QString offset; // empty when the cell is
    QString group;  // the key of the row's group in this workbook; empty: the sheet's group
    QString description;

    static std::vector<ExcelColumn> excelColumns();
    // The columns of the plain layout alone (the sample workbook).
    static std::vector<ExcelColumn> plainColumns();
    static std::optional<ChequeExcelModel> fromJson(const ExcelValueMap &values);
    static std::pair<bool, QString> validate(const ChequeExcelModel &record, int row);
    // `offsetRequired` false: a row of a group that counts from the group's own start date.
    static std::pair<bool, QString> validateInGroup(const ChequeExcelModel &record, int row, bool offsetRequired);
};

struct FactorExcelModel {
    double price = 0;
    QString date; // empty when the cell is
    qint64 settlementDuration = 0;
    SettlementPeriodEnum settlementType = SettlementPeriodEnum::daily;
    QString group;
    QString description;

    static std::vector<ExcelColumn> excelColumns();
    static std::vector<ExcelColumn> plainColumns();
    static std::optional<FactorExcelModel> fromJson(const ExcelValueMap &values);
    static std::pair<bool, QString> validate(const FactorExcelModel &record, int row);
    // The term unit of a settlement-type cell: the export's "روز"/"ماه", the English words, or
    // nothing (daily); none for any other text.
    static std::optional<SettlementPeriodEnum> settlementTypeFromText(const QString &text);
};

// The invoice export layout: the import layout, whose settlement-type column is read back.
struct FactorExportExcelModel {
    static std::vector<ExcelColumn> excelColumns() { return FactorExcelModel::excelColumns(); }
};

// What a workbook exported by this program says of each of its groups beyond the rows: one row of
// its hidden sheet "KorvelGroups" per group, keyed by the rows' group cell. The sheet's headers
// are these field names, the same in both interface languages.
struct ExcelGroupInfo {
    QString key;
    QString name;
    QString payee;
    QString description;
    ColorTagType colorId = ColorTagType::none;
    QString colorLabel;
    std::optional<double> interestPercent; // cheque groups; none: the default interest
    bool isAdvanced = true;                // cheque groups: each cheque counts from its own offset
    QString offsetDate;                    // cheque groups: the group's start day, empty for none
    bool discardWeight = false;            // invoice groups

    static const QString sheetName;
    static std::vector<ExcelColumn> chequeColumns();
    static std::vector<ExcelColumn> factorColumns();
    static std::optional<ExcelGroupInfo> fromJson(const ExcelValueMap &values);
    static std::pair<bool, QString> validate(const ExcelGroupInfo &info, int row);
};

// One group read from a workbook: its details (from the groups sheet, or the defaults of a plain
// sheet) and its rows in sheet order.
template <typename Row>
struct ExcelGroup {
    ExcelGroupInfo info;
    bool described = false; // the groups sheet gave the details
    std::vector<Row> rows;
};

// Reads a workbook into groups: the rows of every sheet are gathered by their group cell (rows
// without one form their sheet's group), so a group keeps its name, details and rows whatever
// sheet or order they come in. All or nothing, as the reader.
class ExcelGroupWorkbook {
public:
    static Result<std::vector<ExcelGroup<ChequeExcelModel>>> readCheques(const QString &path);
    static Result<std::vector<ExcelGroup<FactorExcelModel>>> readFactors(const QString &path);
    static Result<std::vector<ExcelGroup<ChequeExcelModel>>> readCheques(const QByteArray &bytes);
    static Result<std::vector<ExcelGroup<FactorExcelModel>>> readFactors(const QByteArray &bytes);
};

// Stores groups read from a workbook in ONE transaction: a workbook that fails halfway stores
// nothing. Returns the new groups' uuids.
class ExcelGroupImporter {
public:
    // `interestPercent`: for groups whose workbook gives none.
    static Result<std::vector<QString>> storeChequeGroups(const std::vector<ExcelGroup<ChequeExcelModel>> &groups,
                                                          double interestPercent);
    static Result<std::vector<QString>> storeFactorGroups(const std::vector<ExcelGroup<FactorExcelModel>> &groups);
    // Plain sheets, one group each, named after the sheet.
    static Result<std::vector<QString>> storeChequeSheets(const std::vector<ExcelSheet<ChequeExcelModel>> &sheets,
                                                          double interestPercent);
    static Result<std::vector<QString>> storeFactorSheets(const std::vector<ExcelSheet<FactorExcelModel>> &sheets);
};

// Every cheque of every live group, or every invoice row, in workbooks that import back as the
// same groups.
class ExcelGroupExporter {
public:
    // "Export_Check" / "Export_Factor" and today's date text without its "/".
    static QString chequeBaseName(const QString &language, qint64 nowMs);
    static QString factorBaseName(const QString &language, qint64 nowMs);

    enum class Outcome { written, noGroups };
    struct Export {
        Outcome outcome = Outcome::written;
        QString file; // the workbook or the zip
    };
    // Writes the export into the folder; a failure carries the text to show. Groups go whole into
    // workbooks the reader takes back (at most ExcelConfig::maxRows rows each, within its other
    // limits); more than one workbook are zipped. A group too large for any workbook fails the
    // export with excelGroupTooLarge.
    static Result<Export> exportAllCheques(const QString &folder, const QString &language, qint64 nowMs,
                                           const ExcelConfig &config = {});
    static Result<Export> exportAllFactors(const QString &folder, const QString &language, qint64 nowMs,
                                           const ExcelConfig &config = {});

    // The sample workbooks the import sheets hand out, written by the writer in the language's
    // titles and calendar: "Example_Check_Group.xlsx" and "Example_Invoice_Group.xlsx".
    static Result<QString> writeChequeSample(const QString &folder, const QString &language, qint64 nowMs);
    static Result<QString> writeFactorSample(const QString &folder, const QString &language, qint64 nowMs);
};

// Raised after an import stored groups, so that group lists alive elsewhere reload. The
// revisions only grow; a list compares the one it loaded with the current one.
class ImportedGroupsRevision : public QObject {
    Q_OBJECT
public:
    static ImportedGroupsRevision &instance();
    quint64 chequeGroupsRevision() const { return _cheques; }
    quint64 factorGroupsRevision() const { return _factors; }
    void chequeGroupsImported();
    void factorGroupsImported();

signals:
    void chequeGroupsChanged(quint64 revision);
    void factorGroupsChanged(quint64 revision);

private:
    quint64 _cheques = 0;
    quint64 _factors = 0;
};

} // namespace korvel
