#pragma once
// The five-digit SMS code: checked with the backend for an authentication token, after which the
// progress page opens over this one. A new code may be asked for 60 s after the last one.
#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>

#include "migration/controller/old_app_data_migration_progress_controller.h"

class QTimer;

namespace korvel {

class AppButton;
class AppText;
class CodeEntryField;

class OldAppDataMigrationOtpScreen : public QWidget {
    Q_OBJECT
public:
    explicit OldAppDataMigrationOtpScreen(MigrationRouteParameters parameters, QWidget *parent = nullptr);
    ~OldAppDataMigrationOtpScreen() override;
    static QWidget *buildPage(const QVariantMap &parameters);

    static constexpr int cooldownSeconds = 60;

    void _startCooldown();
    QCoro::Task<void> _resend();
    QCoro::Task<void> _verify();
    // One second of the cool-down (the timer's step).
    void _tick();

    int remaining() const { return _remaining; }
    QTimer *timer() const { return _timer; }
    CodeEntryField *codeField() const { return _code; }
    AppButton *resendButton() const { return _resendButton; }
    AppButton *confirmButton() const { return _confirm; }
    AppText *errorLine() const { return _error; }

private:
    void updateResend();

    MigrationRouteParameters _parameters;
    CodeEntryField *_code = nullptr;
    AppText *_error = nullptr;
    AppButton *_resendButton = nullptr;
    AppButton *_confirm = nullptr;
    QTimer *_timer = nullptr;
    int _remaining = 0;
};

} // namespace korvel
