#pragma once
// Signing in on this computer: the mobile number, then the SMS code; the account service does
// the rest (the exchange for the account token, the member and the team).
#include <QObject>
#include <QCoro/QCoroTask>

namespace korvel {

class SignInVm : public QObject {
    Q_OBJECT
public:
    enum class Step { mobile, code };
    explicit SignInVm(QObject *parent = nullptr);

    Step step() const { return _step; }
    const QString &mobile() const { return _mobile; }
    bool isBusy() const { return _busy; }
    const QString &error() const { return _error; }

    // Validates the number and asks for the SMS code; true when it was sent.
    QCoro::Task<bool> sendCode(QString mobile);
    QCoro::Task<bool> resendCode();
    // Verifies the code and signs in; true when signed in.
    QCoro::Task<bool> verify(QString code);
    void changeNumber();

signals:
    void changed();

private:
    Step _step = Step::mobile;
    QString _mobile;
    bool _busy = false;
    QString _error;
};

} // namespace korvel
