#pragma once
// The keypad screen for a short numeric code: a heading, a row of dots that fill as digits are
// typed and shake when an entry is refused, a message line, and a keypad of 1-9, 0 and delete,
// always laid out left to right. A refused entry is cleared 300 ms after its verdict; after an
// accepted one the keys do nothing. The keypad is operated by pointer only.
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "settings/lock/input_controller.h"

class QAbstractButton;
class QGridLayout;
class QVariantAnimation;

namespace korvel {

class AppText;

struct KeyPadButtonConfig {
    int size = 68;
    int fontSize = 36;
    QColor foregroundColor; // none: the base theme's primary text colour
    QColor backgroundColor; // none: the base theme's surface colour
};

struct KeyPadConfig {
    KeyPadButtonConfig buttonConfig{68, 36, {}, {}};
    KeyPadButtonConfig actionButtonConfig{68, 18, {}, {}};
    QStringList inputStrings{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
};

struct SecretConfig {
    int size = 12;
    int borderWidth = 1;
    QColor borderColor;  // none: the look's primary colour
    QColor enabledColor; // none: the look's primary colour
    QColor disabledColor{Qt::transparent};
};

struct SecretsConfig {
    int spacing = 12;
    int paddingTop = 20;
    int paddingBottom = 50;
    SecretConfig secretConfig;
};

struct ScreenLockConfig {
    QColor backgroundColor; // none: the theme's page background
};

struct ScreenLockOptions {
    int digits = 4;
    InputController::Validation onValidate;
    std::function<void()> onUnlocked;
    QWidget *title = nullptr;
    ScreenLockConfig config;
    SecretsConfig secretsConfig;
    KeyPadConfig keyPadConfig;
    QWidget *cancelButton = nullptr; // content of the left key of the last row; none: a hidden key
    QString deleteIcon = QStringLiteral("Backspace");
    int deleteIconSize = 50;
    InputController *inputController = nullptr; // owned by the caller
    bool useBlur = false;
};

// The row of dots; shake() moves it sideways and back.
class SecretsWithShakingAnimation : public QWidget {
    Q_OBJECT
public:
    SecretsWithShakingAnimation(int digits, SecretsConfig config, QWidget *parent = nullptr);
    void setFilled(int count);
    int filled() const { return _filled; }
    void shake();
    bool isShaking() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int _digits;
    int _filled = 0;
    SecretsConfig _config;
    qreal _offset = 0;
    QVariantAnimation *_shake = nullptr;
};

class ScreenLock : public QWidget {
    Q_OBJECT
public:
    using Options = ScreenLockOptions;
    explicit ScreenLock(Options options, QWidget *parent = nullptr);

    InputController *inputController() const { return _input; }
    bool isKeypadEnabled() const { return _isEnabled; }
    SecretsWithShakingAnimation *secrets() const { return _secrets; }
    // The key that enters a digit ("0" to "9"), and the delete key (hidden while nothing is typed).
    QAbstractButton *digitButton(int digit) const;
    QAbstractButton *deleteButton() const { return _delete; }
    // A line under the dots (a waiting time, a hint); empty hides it.
    void setMessage(const QString &text);
    QString message() const;

    static constexpr int clearDelayMs = 300;

signals:
    void refused();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void onVerified(bool accepted);
    void refreshDelete();

    Options _o;
    QPointer<InputController> _input;
    bool _isEnabled = true;
    SecretsWithShakingAnimation *_secrets = nullptr;
    QList<QAbstractButton *> _digitButtons;
    QAbstractButton *_delete = nullptr;
    AppText *_message = nullptr;
};

} // namespace korvel
