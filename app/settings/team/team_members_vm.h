#pragma once
// The member list's controller: the team list itself lives in the account facade; this keeps the
// loading and adding state, the error text and the status filter, and the role rules the list
// screen and the add-member form show.
#include <QObject>
#include <QCoro/QCoroTask>
#include <memory>

#include "hollbex_payment/team_repo.h"

namespace korvel {

enum class MemberFilter { all, active, invited, disabled };

class TeamMembersVm : public QObject {
    Q_OBJECT
public:
    explicit TeamMembersVm(std::shared_ptr<TeamRepo> repository, QObject *parent = nullptr);

    // Starts the refresh without waiting.
    void onInit();
    QCoro::Task<void> refresh();
    QCoro::Task<bool> addMember(std::optional<int> deviceLimit, std::optional<QString> email, std::optional<QString> fullname,
                                std::optional<QString> mobile);
    void dismissError();

    bool isLoading() const { return _isLoading; }
    bool isAdding() const { return _isAdding; }
    const QString &error() const { return _error; }
    MemberFilter filter() const { return _filter; }
    void setFilter(MemberFilter filter);

    const QList<LicenseMemberModel> &members() const;
    QList<LicenseMemberModel> visibleMembers() const;
    int countFor(MemberFilter filter) const;
    int countForStatus(MemberStatus status) const;
    int seatedCount() const;
    MemberRole myRole() const;
    bool canAddMember() const;
    TeamRepo &repository() { return *_repository; }

signals:
    void changed();

private:
    std::shared_ptr<TeamRepo> _repository;
    bool _isLoading = false;
    bool _isAdding = false;
    QString _error;
    MemberFilter _filter = MemberFilter::all;
};

} // namespace korvel
