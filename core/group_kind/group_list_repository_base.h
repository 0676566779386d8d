#pragma once
// The whole-group writes of a group list, written once for both kinds: copying a group with its
// rows and soft-deleting groups with their rows. Keeps no state; each call opens its data-access
// object over the mounted workspace and never throws: every error comes back as a FailureModel
// with the error's text.
#include "generated/l10n.h"
#include "group_kind/group_list_kind.h"
#include "shared/failure_model.h"

#include <QStringList>

namespace korvel {

// What a bulk delete did: the groups marked deleted and those left alone with why (parallel
// lists), each group deleted with its rows or not at all.
struct GroupDeleteReport {
    QStringList deleted;
    QStringList failed;
    QStringList failureMessages; // parallel to failed
    bool isPartial() const { return !deleted.isEmpty() && !failed.isEmpty(); }
    bool operator==(const GroupDeleteReport &) const = default;
};

template <typename Kind>
class GroupListRepositoryBase {
public:
    using Model = typename Kind::Model;
    using Dao = typename Kind::Dao;

    // The kind's data-access object for the list and grid queries, with the raas calculation
    // the list sorts and filters by.
    static Dao listDao()
    {
        Dao dao;
        dao.raasDateOf = Kind::raasDates();
        return dao;
    }

    // The message of a copy whose source is not a live group.
    static QString copyMissingMessage() { return S::current().somethingWentWrong(); }

    // The copy of a live group with its live rows, made in one transaction, as the list query
    // gives it.
    Result<Model> copyGroup(const QString &id) const
    {
        const Result<std::optional<QString>> copied = catchToResult([&] {
            Dao dao;
            return Kind::copyWithRows(dao, id);
        });
        if (copied.isFailure())
            return copied.failure();
        if (!copied.value())
            return FailureModel(copyMissingMessage());
        return catchToResult([&] {
            Dao dao;
            return Kind::loadById(dao, *copied.value());
        });
    }

    // Marks the live group and its live rows deleted together; fails, changing nothing, when the
    // group is not live. Returns the id.
    Result<QString> deleteGroupById(const QString &id) const
    {
        return catchToResult([&] {
            Dao dao;
            Kind::deleteWithRows(dao, {id});
            return id;
        });
    }

    // Each group goes with its rows in a transaction of its own, one statement per group as a
    // single delete writes it, so the operation log reads the same for one or many; a group that
    // cannot be deleted (already gone, a database error) does not hold back the others and is
    // reported. Fails as a whole only when nothing could be deleted.
    Result<GroupDeleteReport> deleteManyGroups(const QStringList &ids) const
    {
        GroupDeleteReport report;
        QStringList unique = ids;
        unique.removeDuplicates();
        for (const QString &id : unique) {
            const Result<void> one = catchToResult([&] {
                Dao dao;
                Kind::deleteWithRows(dao, {id});
            });
            if (one.isOk()) {
                report.deleted << id;
            } else {
                report.failed << id;
                report.failureMessages << one.failure().message();
            }
        }
        if (report.deleted.isEmpty() && !report.failed.isEmpty())
            return FailureModel(report.failureMessages, std::nullopt);
        return report;
    }
};

} // namespace korvel
