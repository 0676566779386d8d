/*
 * Same two-part layout as the cheque-group record, without the start date, advanced flag and
 * interest; discardWeight is the invoice group's own column.
 */
#pragma once
// "InvoiceGroups": one row per invoice group.
#include "model/records/record_support.h"
#include "model/color_tag_type.h"
#include "model/import_form_type.h"
#include <QString>
#include <optional>

namespace korvel {

struct InvoiceGroupsEntityCompanion;

struct InvoiceGroupsModel {
    KORVEL_SYNCABLE_FIELDS
    QString uuid;
    QString name;
    QString payee;
    bool discardWeight = false; // every invoice weighs alike in the raas instead of by its amount
    ColorTagType colorId = ColorTagType::none;
    // An empty string by default rather than none, so new records store a blank label.
    std::optional<QString> colorLabel = QString();
    std::optional<QString> mediaId;
    QString imageUrl;
    QString description;
    ImportFormType importedFrom = ImportFormType::none;
    double order = 0.0;
    qint64 createdAt = 0;
    QString createdBy;

    KORVEL_RECORD_METHODS(InvoiceGroupsModel, InvoiceGroupsEntityCompanion)
};

// The partial-write form: unlike the invoice-row companion, its insert() presets nothing, so the
// caller supplies each required column.
struct InvoiceGroupsEntityCompanion {
    KORVEL_SYNCABLE_SLOTS
    Value<QString> uuid;
    Value<QString> name;
    Value<QString> payee;
    Value<bool> discardWeight;
    Value<ColorTagType> colorId;
    Value<std::optional<QString>> colorLabel;
    Value<std::optional<QString>> mediaId;
    Value<QString> imageUrl;
    Value<QString> description;
    Value<ImportFormType> importedFrom;
    Value<double> order;
    Value<qint64> createdAt;
    Value<QString> createdBy;

    KORVEL_COMPANION_METHODS(InvoiceGroupsEntityCompanion)
    static InvoiceGroupsEntityCompanion insert() { return {}; }
};

} // namespace korvel
