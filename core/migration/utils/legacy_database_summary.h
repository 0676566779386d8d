#pragma once
// What the older app's database holds, counted before the upload so the user sees what will be
// migrated. The file is never written: a private copy is opened read-only and immutable, with the
// schema untrusted and the queries cut off after a bounded amount of work.
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <optional>

namespace korvel {

struct LegacyDatabaseSummary {
    std::optional<QDateTime> modifiedAt;
    std::optional<qint64> chequeGroupCount; // T_Checks
    std::optional<qint64> chequeCount;      // T_Checks_Details
    std::optional<qint64> invoiceGroupCount; // T_Invoices
    std::optional<qint64> invoiceCount;      // T_Invoices_Details

    bool isEmpty() const
    {
        return !modifiedAt && !chequeGroupCount && !chequeCount && !invoiceGroupCount && !invoiceCount;
    }

    // Never fails: the empty summary when the file is missing, larger than the migration takes,
    // or cannot be read; a table that cannot be counted has no count.
    static QCoro::Task<LegacyDatabaseSummary> read(QString path);
    // The synchronous step, also used by the fuzz target.
    static LegacyDatabaseSummary readNow(const QString &path);
};

} // namespace korvel
