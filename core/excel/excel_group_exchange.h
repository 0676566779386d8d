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
    // The export's day text in the language's calendar ("1402/03/7" or "2023/05/28").
    static QString format(qint64 msecs, const QString &language);
};

struct ChequeExcelModel {
    double price = 0;
    QString date;
    QString offset;

    static std::vector<ExcelColumn> excelColumns();
    static std::optional<ChequeExcelModel> fromJson(const ExcelValueMap &values);
    static std::pair<bool, QString> validate(const ChequeExcelModel &record, int row);
};

struct FactorExcelModel {
    double price = 0;
    QString date;
    qint64 settlementDuration = 0;
    SettlementPeriodEnum settlementType = SettlementPeriodEnum::daily;

    static std::vector<ExcelColumn> excelColumns();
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

// Stores the sheets of a read workbook as groups, one group per sheet named after it, in ONE
// transaction: a workbook that fails halfway stores nothing. Returns the new groups' uuids.
class ExcelGroupImporter {
public:
    static Result<std::vector<QString>> storeChequeSheets(const std::vector<ExcelSheet<ChequeExcelModel>> &sheets,
                                                          double interestPercent);
    static Result<std::vector<QString>> storeFactorSheets(const std::vector<ExcelSheet<FactorExcelModel>> &sheets);
};

// Every cheque of every live group, or every invoice row, as workbook rows.
class ExcelGroupExporter {
public:
    // None when there is no group at all.
    static std::optional<std::vector<ExcelRow>> chequeRows(const QString &language);
    static std::optional<std::vector<ExcelRow>> factorRows(const QString &language);
    // "Export_Check" / "Export_Factor" and today's date text without its "/".
    static QString chequeBaseName(const QString &language, qint64 nowMs);
    static QString factorBaseName(const QString &language, qint64 nowMs);

    enum class Outcome { written, noGroups };
    struct Export {
        Outcome outcome = Outcome::written;
        QString file; // the workbook or the zip
    };
    // Writes the export into the folder (the temporary cache's); a failure carries the text to show.
    static Result<Export> exportAllCheques(const QString &folder, const QString &language, qint64 nowMs);
    static Result<Export> exportAllFactors(const QString &folder, const QString &language, qint64 nowMs);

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
