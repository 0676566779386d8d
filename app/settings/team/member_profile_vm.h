#pragma once
// One member's profile: the member as the list holds it and as last fetched, what the signed-in
// member may see and change of it under the role table, and the one change in flight.
#include <QObject>
#include <QCoro/QCoroTask>
#include <memory>

#include "hollbex_payment/team_repo.h"

namespace korvel {

class MemberProfileVm : public QObject {
    Q_OBJECT
public:
    MemberProfileVm(std::shared_ptr<TeamRepo> repository, std::optional<QString> givenMemberId, QObject *parent = nullptr);

    void onInit();
    QCoro::Task<void> load();
    // One change; false without a member, while another runs, or when it failed (see error()).
    QCoro::Task<bool> updateMember(std::optional<int> deviceLimit = std::nullopt, std::optional<QString> fullname = std::nullopt,
                                   std::optional<MemberRole> role = std::nullopt,
                                   std::optional<MemberStatus> status = std::nullopt);
    void dismissError();

    bool isLoading() const { return _isLoading; }
    bool isSaving() const { return _isSaving; }
    const QString &error() const { return _error; }
    const std::optional<LicenseMemberModel> &fetchedMember() const { return _fetchedMember; }

    std::optional<QString> memberId() const;
    std::optional<LicenseMemberModel> member() const;
    MemberRole myRole() const;
    MemberRole targetRole() const;
    bool isSelf() const;
    bool canView() const;
    bool canEdit() const;
    bool canChangeStatus() const;
    QList<MemberRole> allowedRoles() const;
    bool canChangeRole() const { return allowedRoles().size() > 1; }
    bool canEditPermissions() const;

signals:
    void changed();

private:
    std::shared_ptr<TeamRepo> _repository;
    std::optional<QString> _givenMemberId;
    bool _isLoading = false;
    bool _isSaving = false;
    QString _error;
    std::optional<LicenseMemberModel> _fetchedMember;
};

} // namespace korvel
