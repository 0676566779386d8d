#pragma once
// One member's per-feature permissions by category: toggles, values and read-only lists, saved
// together with "Save"; the owner's shown as all granted and read-only.
#include <QWidget>
#include <QCoro/QCoroTask>

class QVBoxLayout;

namespace korvel {

class AppButton;
class MemberPermissionsVm;
struct MemberPermissionEntryModel;

class MemberPermissionsScreen : public QWidget {
    Q_OBJECT
public:
    explicit MemberPermissionsScreen(QString memberId, QWidget *parent = nullptr);
    ~MemberPermissionsScreen() override;
    static QWidget *buildPage(QString memberId);
    MemberPermissionsVm *controller() const { return _vm; }
    QCoro::Task<void> _save();
    QCoro::Task<void> _editValue(MemberPermissionEntryModel entry);

private:
    void rebuild();
    QWidget *permissionRow(const MemberPermissionEntryModel &entry);

    MemberPermissionsVm *_vm = nullptr;
    QVBoxLayout *_column = nullptr;
    QWidget *_saveBar = nullptr;
    AppButton *_saveButton = nullptr;
};

} // namespace korvel
