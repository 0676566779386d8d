#pragma once
// The store side of adding and editing a group of either kind: a new group with its rows, and the
// edit of a stored group with its rows, each in one transaction, stamped by the caller's clock,
// every failure returned as a FailureModel and never thrown. A new group's picked image is
// attached inside the same transaction, so a save that fails (or a process killed before the
// commit) leaves no picture behind that no group shows.
#include "database/dao/created_by_stamp.h"
#include "group_kind/group_edit_kind.h"
#include "media_store/media_repo.h"
#include "shared/failure_model.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <functional>
#include <vector>

namespace korvel {

template <typename Kind>
class GroupRepositoryBase {
public:
    using GroupInsert = typename Kind::GroupInsert;
    using RowInsert = typename Kind::RowInsert;
    using GroupRecord = typename Kind::GroupRecord;
    using RowRecord = typename Kind::RowRecord;
    using RowEdit = typename Kind::RowEdit;

    // The live group with its live rows and image; a missing or deleted group is a failure.
    static Result<typename Kind::Loaded> getWithRows(const QString &uuid)
    {
        return catchToResult([&] {
            typename Kind::GroupDao dao;
            return Kind::loadWithRows(dao, uuid);
        });
    }

    // Inserts the group stamped with its creator (and, for a kind that orders new groups, as the
    // last), then its rows pointed at it, all or nothing; returns the group's uuid. The uuid is
    // the caller's, so a retry after a failure never stores a second group.
    static Result<QString> addWithRows(const GroupInsert &group, std::vector<RowInsert> rows,
                                       const QString &pickedImage = QString())
    {
        return catchToResult([&] {
            typename Kind::GroupDao groups;
            return groups.db().transaction([&] {
                GroupInsert row = group;
                if (!pickedImage.isEmpty())
                    row.mediaId = std::optional<QString>(MediaRepo::forMountedWorkspace().attach(pickedImage));
                if constexpr (Kind::assignsOrderOnAdd)
                    row.order = groups.getMaxOrder() + 1; // read and insert together: no two adds share an order
                const QString id = groups.insertOne(CreatedByStamp::withCreatedBy(row));
                for (RowInsert &r : rows)
                    Kind::setParent(r, id);
                typename Kind::RowDao().insertMany(rows);
                return id;
            });
        });
    }

    // Inserts rows as they are, in one batch: all or none.
    static Result<void> addRows(const std::vector<RowInsert> &rows)
    {
        return catchToResult([&] { typename Kind::RowDao().insertMany(rows); });
    }

    // What an edit does to the stored group row, beside its rows.
    struct GroupChange {
        // Writes the edited columns over the stored row; everything else the row holds (creator,
        // creation time, order, origin, sync version) stays. mediaId is the media the group points
        // to from now on, or none when the image did not change.
        std::function<void(GroupRecord &row, const std::optional<QString> &mediaId)> apply;
        // Set only when the image changed: a media uuid, or "" when the image was removed.
        std::optional<QString> mediaId;
        // A newly picked image: attached inside the edit's transaction; its uuid becomes mediaId.
        QString pickedImage;
    };

    // Writes the edit of a live group in one transaction: the group row; each listed row (a
    // stored row left unchanged is not written at all, a changed one keeps its creation time and
    // sync version, a row without a stored uuid, or whose stored row is gone, is inserted stamped
    // nowMs); then the rows named in removedIds that are still live are marked deleted. Rows
    // neither listed nor removed (added elsewhere since the group was loaded) stay. Fails,
    // writing nothing, when the group is no longer live: an edit never brings a deleted group back.
    static Result<void> editWithRows(const QString &groupId, const GroupChange &change, const std::vector<RowEdit> &rows,
                                     const QStringList &removedIds, qint64 nowMs)
    {
        return catchToResult([&] {
            typename Kind::GroupDao groups;
            typename Kind::RowDao details;
            groups.db().transaction([&] {
                const std::optional<GroupRecord> stored = groups.getByIdString(groupId);
                if (!stored)
                    throw DatabaseStateError(Kind::goneOnEdit(groupId).toStdString());
                std::optional<QString> mediaId = change.mediaId;
                if (!change.pickedImage.isEmpty())
                    mediaId = MediaRepo::forMountedWorkspace().attach(change.pickedImage);
                GroupRecord row = *stored;
                change.apply(row, mediaId);
                groups.updateOne(row);

                QHash<QString, RowRecord> live;
                for (const RowRecord &r : details.findByParentId(groupId))
                    if (!r.isDeleted.value_or(false))
                        live.insert(r.uuid, r);
                std::vector<RowInsert> inserts;
                for (const RowEdit &e : rows) {
                    const QString id = Kind::storedId(e);
                    const auto it = id.isEmpty() ? live.cend() : live.constFind(id);
                    if (it == live.cend()) {
                        inserts.push_back(Kind::newRow(e, groupId, nowMs));
                        continue;
                    }
                    if (!Kind::sameRow(*it, e)) // unchanged: its stamp, version and creation time stay
                        details.updateOne(Kind::changedRow(*it, e));
                }
                details.insertMany(inserts);

                std::vector<RowRecord> removed;
                QSet<QString> seen;
                for (const QString &id : removedIds)
                    if (live.contains(id) && !seen.contains(id)) {
                        seen.insert(id);
                        removed.push_back(live.value(id));
                    }
                details.deleteMany(removed);
            });
        });
    }
};

} // namespace korvel
