#pragma once
// One member's profile: name, role, status, contacts, join date, device limit and devices, with
// the changes the signed-in owner or admin may make and the way to the member's permissions.
#include <QWidget>
#include <QCoro/QCoroTask>
#include <optional>

class QVBoxLayout;

namespace korvel {

class MemberProfileVm;

class MemberProfileScreen : public QWidget {
    Q_OBJECT
public:
    explicit MemberProfileScreen(std::optional<QString> memberId, QWidget *parent = nullptr);
    ~MemberProfileScreen() override;
    static QWidget *buildPage(std::optional<QString> memberId);
    MemberProfileVm *controller() const { return _vm; }

    // The edit actions (the rows run them).
    QCoro::Task<void> _pickStatus();
    QCoro::Task<void> _pickRole();
    QCoro::Task<void> _editFullName();
    QCoro::Task<void> _editDeviceLimit();

private:
    void rebuild();
    void _reportResult(bool ok);

    MemberProfileVm *_vm = nullptr;
    QVBoxLayout *_column = nullptr;
};

} // namespace korvel
