#pragma once
// "CheckGroups": one row per cheque group.
#include "database/table/syncable_entity.h"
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
    std::optional<QString> colorLabel = QString();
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

class CheckGroupsEntityTable : public TableBase<CheckGroupsEntityTable> {
public:
    using Record = CheckGroupsModel;
    using Companion = CheckGroupsEntityCompanion;
    static constexpr const char *sqlName = "CheckGroups";
    static constexpr const char *recordName = "CheckGroupsModel";
    static constexpr const char *companionName = "CheckGroupsEntityCompanion";
    using TableBase::TableBase;

    static const auto &columns()
    {
        using R = Record;
        using C = Companion;
        static const auto cols = std::tuple_cat(
            syncableColumns<R, C>(),
            std::make_tuple(
                column("name", "name", ColumnKind::Text, &R::name, &C::name, QString()),
                column("payee", "payee", ColumnKind::Text, &R::payee, &C::payee, QString()),
                column("color_id", "colorId", ColumnKind::Enum, &R::colorId, &C::colorId, ColorTagType::none),
                column("color_label", "colorLabel", ColumnKind::Text, &R::colorLabel, &C::colorLabel, QString()),
                column("offset_date", "offsetDate", ColumnKind::Integer, &R::offsetDate, &C::offsetDate, qint64(0)),
                column("is_advanced", "isAdvanced", ColumnKind::Boolean, &R::isAdvanced, &C::isAdvanced, false),
                column("interest_percent", "interestPercent", ColumnKind::Real, &R::interestPercent, &C::interestPercent, 0.0),
                column("media_id", "mediaId", ColumnKind::Reference, &R::mediaId, &C::mediaId),
                column("image_url", "imageUrl", ColumnKind::Text, &R::imageUrl, &C::imageUrl, QString()),
                column("description", "description", ColumnKind::Text, &R::description, &C::description, QString()),
                // The default '' names no ImportFormType value; every insert of the system gives it.
                column("imported_from", "importedFrom", ColumnKind::Enum, &R::importedFrom, &C::importedFrom,
                       SqlValue(QString())),
                column("order", "order", ColumnKind::Real, &R::order, &C::order, 0.0),
                column("created_at", "createdAt", ColumnKind::Integer, &R::createdAt, &C::createdAt, qint64(0)),
                column("created_by", "createdBy", ColumnKind::Text, &R::createdBy, &C::createdBy, QString())));
        return cols;
    }
};

} // namespace korvel
