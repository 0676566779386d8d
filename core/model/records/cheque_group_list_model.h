#pragma once
// One cheque group as lists, details, calculators, settlement, reports and exports use it: the
// group's columns, its live cheques and its attached image. Built only by the cheque-group
// data-access object; written back only through toEntity().
#include <QList>
#include <QString>
#include <optional>

#include "model/records/check_details_model.h"
#include "model/records/check_groups_model.h"
#include "model/records/media_model.h"
#include "model/color_tag_type.h"
#include "model/import_form_type.h"

namespace korvel {

struct ChequeGroupListModel {
    QString chequeGroupId;
    QString name;
    QString payee;
    std::optional<qint64> offsetDate; // the group's start date; every group that is not advanced has one
    qint64 createdAt = 0;
    bool isAdvanced = false;          // each cheque counts from its own start date
    std::optional<double> interestPercent; // monthly percent
    QString description;
    double order = 0.0;
    ColorTagType colorId = ColorTagType::none;
    std::optional<QString> colorLabel;
    // Screen state, never stored: the list screens set these after a query and re-emit their lists.
    bool isPinned = false;
    bool isSelected = false;
    QList<CheckDetailsModel> cheques; // the live cheques, in database order
    std::optional<MediaModel> media;
    ImportFormType importedFrom = ImportFormType::none;
    QString createdBy;

    // The group as its stored record (the whole-row replacement of a multi-delete): image "image",
    // the media's uuid, and no change stamp, deletion flag or sync version.
    CheckGroupsModel toEntity() const
    {
        CheckGroupsModel r;
        r.changedAt = std::nullopt;
        r.isDeleted = std::nullopt;
        r.syncVer = std::nullopt;
        r.uuid = chequeGroupId;
        r.name = name;
        r.payee = payee;
        r.colorId = colorId;
        r.colorLabel = colorLabel;
        r.offsetDate = offsetDate;
        r.isAdvanced = isAdvanced;
        r.interestPercent = interestPercent;
        r.mediaId = media ? std::optional<QString>(media->uuid) : std::nullopt;
        r.imageUrl = QStringLiteral("image");
        r.description = description;
        r.importedFrom = importedFrom;
        r.order = order;
        r.createdAt = createdAt;
        r.createdBy = createdBy;
        return r;
    }
};

} // namespace korvel
