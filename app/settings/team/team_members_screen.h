#pragma once
// The team's member list: status filter chips, one tile per member, the seat count and, for an
// owner or admin, the way to the add-member form.
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace korvel {

class AppButton;
class TeamMembersVm;

class TeamMembersScreen : public QWidget {
    Q_OBJECT
public:
    explicit TeamMembersScreen(QWidget *parent = nullptr);
    ~TeamMembersScreen() override;
    static QWidget *buildPage();
    TeamMembersVm *controller() const { return _vm; }

private:
    void rebuild();
    void _onAddMember();

    TeamMembersVm *_vm = nullptr;
    AppButton *_addButton = nullptr;
    QVBoxLayout *_column = nullptr;
};

} // namespace korvel
