#pragma once
// Small builders of cheque and invoice groups for the calculator tests. Days are local midnights
// in 2024, a year in which Tehran keeps one offset, so day spans are whole.
#include <QDate>
#include <QDateTime>
#include <optional>

#include "model/records/cheque_group_list_model.h"
#include "model/records/factor_group_list_model.h"

namespace korvel::test {

inline qint64 localDay(int y, int m, int d)
{
    return QDate(y, m, d).startOfDay(Qt::LocalTime).toMSecsSinceEpoch();
}

inline qint64 addDays(qint64 midnight, int days)
{
    return QDateTime::fromMSecsSinceEpoch(midnight, Qt::LocalTime)
        .date()
        .addDays(days)
        .startOfDay(Qt::LocalTime)
        .toMSecsSinceEpoch();
}

// A function, not a constant: it must be read after the test program has set its time zone.
inline qint64 kStart() { return localDay(2024, 7, 28); }

inline CheckDetailsModel cheque(double price, qint64 due, qint64 ownStart = 0)
{
    CheckDetailsModel c;
    c.price = price;
    c.date = due;
    c.offsetDate = ownStart;
    return c;
}

inline ChequeGroupListModel chequeGroup(QList<CheckDetailsModel> cheques, std::optional<qint64> offsetDate = kStart(),
                                        std::optional<double> percent = std::nullopt, bool advanced = false)
{
    ChequeGroupListModel g;
    g.chequeGroupId = QStringLiteral("c1");
    g.offsetDate = offsetDate;
    g.interestPercent = percent;
    g.isAdvanced = advanced;
    g.cheques = std::move(cheques);
    return g;
}

inline InvoiceDetailsModel invoice(double price, qint64 date, qint64 term,
                                   SettlementPeriodEnum unit = SettlementPeriodEnum::daily)
{
    InvoiceDetailsModel r;
    r.price = price;
    r.date = date;
    r.settlementDuration = term;
    r.settlementType = unit;
    return r;
}

inline FactorGroupListModel factorGroup(QList<InvoiceDetailsModel> rows, bool discardWeight = false)
{
    FactorGroupListModel g;
    g.factorGroupId = QStringLiteral("f1");
    g.discardWeight = discardWeight;
    g.invoices = std::move(rows);
    return g;
}

} // namespace korvel::test
