#pragma once
// "CheckDetails": one row per cheque, linked to its group by check_group_id.
#include "model/records/record_support.h"
#include <QString>
#include <optional>

namespace korvel {

struct CheckDetailsEntityCompanion;

struct CheckDetailsModel {
    KORVEL_SYNCABLE_FIELDS
    QString uuid;
    QString checkGroupId;
    double price = 0.0;
    qint64 date = 0;       // due date, epoch ms of local midnight
    qint64 offsetDate = 0; // the cheque's own start date while its group is advanced; 0 for none
    bool isActive = false;
    qint64 createdAt = 0;
    QString description;

    KORVEL_RECORD_METHODS(CheckDetailsModel, CheckDetailsEntityCompanion)
};

struct CheckDetailsEntityCompanion {
    KORVEL_SYNCABLE_SLOTS
    Value<QString> uuid;
    Value<QString> checkGroupId;
    Value<double> price;
    Value<qint64> date;
    Value<qint64> offsetDate;
    Value<bool> isActive;
    Value<qint64> createdAt;
    Value<QString> description;

    KORVEL_COMPANION_METHODS(CheckDetailsEntityCompanion)
    static CheckDetailsEntityCompanion insert() { return {}; }
};

} // namespace korvel
