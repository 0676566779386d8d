#pragma once
// The sign-in page: the mobile number, then the SMS code. Signed in, the page lands the user in
// the team's workspace; it then shows who is signed in and the way out.
#include <QWidget>

namespace korvel {

class AppButton;
class AppText;
class AppTextField;
class SignInVm;

class SignInScreen : public QWidget {
    Q_OBJECT
public:
    explicit SignInScreen(QWidget *parent = nullptr);
    static QWidget *buildPage();
    SignInVm *controller() const { return _vm; }

private:
    void refresh();
    void submit();

    SignInVm *_vm = nullptr;
    QWidget *_mobileStep = nullptr;
    QWidget *_codeStep = nullptr;
    QWidget *_signedIn = nullptr;
    AppText *_codeDescription = nullptr;
    AppText *_signedInText = nullptr;
    AppText *_error = nullptr;
    AppTextField *_mobileField = nullptr;
    AppTextField *_codeField = nullptr;
    AppButton *_sendButton = nullptr;
    AppButton *_verifyButton = nullptr;
};

} // namespace korvel
