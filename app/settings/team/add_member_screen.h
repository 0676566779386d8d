#pragma once
// The form that invites a member by mobile number or e-mail address, with an optional full name
// and device limit, through the member list's controller.
#include <QPointer>
#include <QWidget>
#include <QCoro/QCoroTask>
#include <optional>

class QValidator;

namespace korvel {

class AppButton;
class AppText;
class AppTextField;
class TeamMembersVm;

// Syntax check of an e-mail address: one "@", a local part and a dotted domain of letters,
// digits and hyphens, no spaces.
bool isValidEmailAddress(const QString &text);
// The characters a mobile number may be typed with: digits (ASCII, Persian, Arabic-Indic),
// "+", space, parentheses and "-".
QValidator *mobileInputFormatter(QObject *parent = nullptr);

class AddMemberScreen : public QWidget {
    Q_OBJECT
public:
    enum class ContactMethod { mobile, email };

    // vm: the members page's controller when that page opened this one; none makes one of its own.
    explicit AddMemberScreen(QPointer<TeamMembersVm> vm = {}, QWidget *parent = nullptr);
    ~AddMemberScreen() override;
    static QWidget *buildPage(QPointer<TeamMembersVm> vm = {});
    TeamMembersVm *controller() const;

    void _switchTo(ContactMethod method);
    bool _validate();
    QCoro::Task<void> _submit();
    ContactMethod method() const { return _method; }
    const std::optional<QString> &contactError() const { return _contactError; }
    const std::optional<QString> &limitError() const { return _limitError; }

private:
    void refresh();

    QPointer<TeamMembersVm> _vm;
    ContactMethod _method = ContactMethod::mobile;
    std::optional<QString> _contactError;
    std::optional<QString> _limitError;
    AppTextField *_contact = nullptr;
    AppTextField *_fullName = nullptr;
    AppTextField *_deviceLimit = nullptr;
    AppText *_contactLabel = nullptr;
    AppText *_contactErrorText = nullptr;
    AppText *_limitErrorText = nullptr;
    AppText *_requestError = nullptr;
    QWidget *_mobileSegment = nullptr;
    QWidget *_emailSegment = nullptr;
    AppButton *_addButton = nullptr;
    QValidator *_mobileFilter = nullptr;
};

} // namespace korvel
