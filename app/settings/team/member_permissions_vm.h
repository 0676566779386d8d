/*
 * The screen reads these getters inside its rebuild after each changed signal; state is split
 * between the server's entries and the pending edits laid over them.
 */
#pragma once
// One member's permission entries: loaded from the server, grouped by category, edited as
// pending values within the role rules, and saved as the member's complete map.
#include <QMap>
#include <QObject>
#include <QCoro/QCoroTask>
#include <memory>

#include "hollbex_payment/team_repo.h"

namespace korvel {

// One group produced by categories(), its entries already sorted.
struct PermissionCategory {
    QString key;
    QString title;
    QList<MemberPermissionEntryModel> entries;
};

class MemberPermissionsVm : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    MemberPermissionsVm(std::shared_ptr<TeamRepo> repository, QString memberId, QObject *parent = nullptr);

    void onInit();
    QCoro::Task<void> load();
    QCoro::Task<bool> save();
    void dismissError();

    Json valueOf(const QString &key) const;
    void setValue(const QString &key, const Json &value);

    const QString &memberId() const { return _memberId; }
    bool isLoading() const { return _isLoading; }
    bool isSaving() const { return _isSaving; }
    const QString &error() const { return _error; }
    const QList<MemberPermissionEntryModel> &loadedEntries() const { return _loadedEntries; }
    const QMap<QString, Json> &pendingValues() const { return _pendingValues; }

    MemberRole myRole() const;
    std::optional<MemberRole> targetRole() const;
    // True for the member being viewed, not for the current user.
    bool isOwner() const { return targetRole() == MemberRole::owner; }
    bool isReadOnly() const;
    QList<MemberPermissionEntryModel> entries() const;
    QList<PermissionCategory> categories() const;
    // Pending edits count only while the member is editable.
    bool hasChanges() const { return !isReadOnly() && !_pendingValues.isEmpty(); }
    Json fullPermissionMap() const;

signals:
    void changed();

private:
    std::shared_ptr<TeamRepo> _repository;
    QString _memberId;
    bool _isLoading = false;
    bool _isSaving = false;
    QString _error;
    QList<MemberPermissionEntryModel> _loadedEntries;
    // Edits not yet saved, keyed by entry key; a key is removed again once its value matches the
    // loaded one.
    QMap<QString, Json> _pendingValues;
};

} // namespace korvel
