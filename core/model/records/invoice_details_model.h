#pragma once
// "InvoiceDetails": one row per invoice, linked to its group by invoice_group_id.
#include "model/records/record_support.h"
#include "model/settlement_period_enum.h"
#include <QString>
#include <optional>

namespace korvel {

struct InvoiceDetailsEntityCompanion;

struct InvoiceDetailsModel {
    KORVEL_SYNCABLE_FIELDS
    QString uuid;
    QString invoiceGroupId;
    double price = 0.0;
    qint64 date = 0;               // invoice date, epoch ms of local midnight
    qint64 settlementDuration = 0; // days or months after `date`, as settlementType says
    SettlementPeriodEnum settlementType = SettlementPeriodEnum::daily;
    bool isActive = true;
    qint64 createdAt = 0;
    QString description;

    KORVEL_RECORD_METHODS(InvoiceDetailsModel, InvoiceDetailsEntityCompanion)
};

struct InvoiceDetailsEntityCompanion {
    KORVEL_SYNCABLE_SLOTS
    Value<QString> uuid;
    Value<QString> invoiceGroupId;
    Value<double> price;
    Value<qint64> date;
    Value<qint64> settlementDuration;
    Value<SettlementPeriodEnum> settlementType;
    Value<bool> isActive;
    Value<qint64> createdAt;
    Value<QString> description;

    KORVEL_COMPANION_METHODS(InvoiceDetailsEntityCompanion)
    // The insert form gives isActive true; everything else is absent until given.
    static InvoiceDetailsEntityCompanion insert()
    {
        InvoiceDetailsEntityCompanion c;
        c.isActive = true;
        return c;
    }
};

} // namespace korvel
