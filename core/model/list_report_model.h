#pragma once
// The summary of a group's rows shown under a list.
#include <QDateTime>
#include <QString>

namespace korvel {

struct ListReportModel {
    QString leastPrice;
    QString mostPrice;
    QDateTime mostDate;
    QDateTime leastDate;

    bool operator==(const ListReportModel &) const = default;
};

} // namespace korvel
