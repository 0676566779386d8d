#pragma once
// The invoice-group entry points the screens and the sample data call: never throw, every
// failure comes back as a FailureModel with the error's text.
#include "group_kind/group_row_edits.h"
#include "model/records/invoice_details_model.h"
#include "model/records/invoice_groups_model.h"
#include "model/records/factor_group_list_model.h"
#include "shared/failure_model.h"

#include <QStringList>
#include <vector>

namespace korvel {

class FactorRepository {
public:
    // Inserts the group stamped with its creator, its order as given; returns its uuid.
    static Result<QString> addFactorGroup(const InvoiceGroupsEntityCompanion &group);
    // Inserts the invoice rows in one batch: all or none.
    static Result<void> addFactors(const std::vector<InvoiceDetailsEntityCompanion> &factors);

    // The live group with its live rows and image; a missing or deleted group is a failure.
    static Result<FactorGroupListModel> getFactorGroupById(const QString &uuid);

    // A new group and its rows in one transaction: both stored or neither. The group's uuid is
    // the caller's, so a retry after a failure can never store a second group.
    // With a picked image, the image is attached inside the same transaction and becomes the
    // group's media: a save that fails or a process killed before the commit leaves no picture
    // behind that no group shows.
    static Result<QString> addFactorGroupWithFactors(const InvoiceGroupsEntityCompanion &group,
                                                     const std::vector<InvoiceDetailsEntityCompanion> &factors,
                                                     const QString &pickedImage = QString());

    // The edited columns of a stored group. Everything else the stored row holds (creator,
    // creation time, order, origin, sync version, image when not given) is kept.
    struct GroupEdit {
        QString uuid;
        QString name;
        QString payee;
        QString description;
        QString colorLabel;
        ColorTagType colorId = ColorTagType::none;
        bool discardWeight = false;
        // Set only when the image changed: the new media uuid, or "" when it was removed.
        std::optional<QString> mediaId;
        std::optional<QString> imageUrl;
        // A newly picked image: attached inside the edit's transaction, its uuid becomes mediaId.
        QString pickedImage;
    };
    // One invoice row as edited: its stored uuid when it came from the store.
    using FactorEdit = FactorRowEdit;
    // Writes the edit in one transaction: the group row, the rows (a stored row left unchanged is
    // not written again, a changed one keeps its creation time and sync version, a new one is
    // inserted stamped nowMs), then the rows named in removedIds marked deleted; a live row
    // neither listed nor removed (stored elsewhere after the group was loaded) stays. Fails,
    // writing nothing, when the group is no longer live (deleted meanwhile): an edit never brings
    // a deleted group back.
    static Result<void> editFactorGroupWithFactors(const GroupEdit &group, const std::vector<FactorEdit> &factors,
                                                   const QStringList &removedIds, qint64 nowMs);
};

} // namespace korvel
