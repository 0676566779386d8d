#pragma once
// The cheque-group entry points the screens and the sample data call: never throw, every failure
// comes back as a FailureModel with the error's text.
#include "group_kind/group_row_edits.h"
#include "model/records/check_details_model.h"
#include "model/records/check_groups_model.h"
#include "model/records/cheque_group_list_model.h"
#include "shared/failure_model.h"

#include <QStringList>
#include <vector>

namespace korvel {

// What the user edited of a stored group: the group's own columns and its cheque rows. Rows with
// an id are stored cheques, rows without one are new.
struct ChequeGroupEdit {
    QString name;
    QString payee;
    QString description;
    QString colorLabel;
    ColorTagType colorId = ColorTagType::none;
    bool isAdvanced = false;
    double interestPercent = 0;
    qint64 offsetDate = 0; // already reduced to its day; ignored while advanced
    // The media row the group points to: none keeps the stored one (the image is unchanged), a
    // newly attached uuid, or "" when the image was removed.
    std::optional<QString> mediaId;
    // A newly picked image: attached inside the edit's transaction, its uuid becomes mediaId, so
    // an edit that fails or a process killed before the commit leaves no picture behind.
    QString pickedImage;
    using Cheque = ChequeRowEdit;
    std::vector<Cheque> cheques;
    QStringList removedChequeIds;
};

class ChequeGroupRepository {
public:
    // Inserts the group as the last in order (highest stored order + 1, deleted groups counted),
    // stamped with its creator; returns its uuid.
    static Result<QString> addChequeGroup(const CheckGroupsEntityCompanion &group);
    // Inserts the cheques in one batch: all or none.
    static Result<void> addCheques(const std::vector<CheckDetailsEntityCompanion> &cheques);

    // The group of that uuid with its live cheques and media; fails when it is not a live group.
    static Result<ChequeGroupListModel> getChequeById(const QString &uuid);

    // A new group and its cheques in one transaction: either both are stored or nothing is, so a
    // retried save with the same group uuid never leaves a second group behind.
    // With a picked image, the image is attached inside the same transaction and becomes the
    // group's media: a save that fails or a process killed before the commit leaves no picture
    // behind that no group shows.
    static Result<QString> addChequeGroupWithCheques(const CheckGroupsEntityCompanion &group,
                                                     const std::vector<CheckDetailsEntityCompanion> &cheques,
                                                     const QString &pickedImage = QString());

    // Writes the edit of a live group in one transaction: the group row keeps its sync version,
    // creation time, order, import origin and creator; an unchanged cheque is not written at all,
    // a changed one keeps its creation time, a new one is inserted, the removed ones are marked
    // deleted. Fails, changing nothing, when the group is no longer live (deleted elsewhere).
    static Result<void> editChequeGroupWithCheques(const QString &groupId, const ChequeGroupEdit &edit, qint64 nowMs);
};

} // namespace korvel
