/*
 * Holds the cheque-group row in two shapes: CheckGroupsModel with every column filled, and
 * CheckGroupsEntityCompanion with one Value slot per column for writes that set only some columns.
 * Both open with the shared sync columns and get their conversions from the record-support macros.
 */
#pragma once
// "CheckGroups": one row per cheque group.
#include "model/records/record_support.h"
#include "model/color_tag_type.h"
#include "model/import_form_type.h"
#include <QString>
#include <optional>

namespace korvel {

struct CheckGroupsEntityCompanion;

struct CheckGroupsModel {
    KORVEL_SYNCABLE_FIELDS
    QString uuid;
    QString name;
    QString payee;
    ColorTagType colorId = ColorTagType::none;
    // Defaults to an empty string, not to none, so a new record carries a present but blank label.
    std::optional<QString> colorLabel = QString();
    // Likewise 0 rather than none; ChequeGroupListModel copies it as the group's start date.
    std::optional<qint64> offsetDate = 0;
    bool isAdvanced = false;
    std::optional<double> interestPercent = 0.0;
    std::optional<QString> mediaId;
    QString imageUrl;
    QString description;
    ImportFormType importedFrom = ImportFormType::none;
    double order = 0.0;
    qint64 createdAt = 0;
    QString createdBy;

    KORVEL_RECORD_METHODS(CheckGroupsModel, CheckGroupsEntityCompanion)
};

struct CheckGroupsEntityCompanion {
    KORVEL_SYNCABLE_SLOTS
    Value<QString> uuid;
    Value<QString> name;
    Value<QString> payee;
    Value<ColorTagType> colorId;
    Value<std::optional<QString>> colorLabel;
    Value<std::optional<qint64>> offsetDate;
    Value<bool> isAdvanced;
    Value<std::optional<double>> interestPercent;
    Value<std::optional<QString>> mediaId;
    Value<QString> imageUrl;
    Value<QString> description;
    Value<ImportFormType> importedFrom;
    Value<double> order;
    Value<qint64> createdAt;
    Value<QString> createdBy;

    KORVEL_COMPANION_METHODS(CheckGroupsEntityCompanion)
    // The insert form: every slot absent until the caller gives it.
    static CheckGroupsEntityCompanion insert() { return {}; }
};

} // namespace korvel
