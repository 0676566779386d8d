/*
 * Builds the numeric lock screen and the two parts it draws itself. ScreenLock stacks a title, a
 * dot row, a hidden message line and a four-row key grid in a centred column, and wires the keys
 * to an InputController: digit keys add their label and the delete key removes one. The
 * controller's valueChanged refills the dots and shows or hides delete. Its verified signal
 * decides the end: accepted disables the keys and calls onUnlocked, while refused shakes the dots,
 * emits refused and clears the input after clearDelayMs. KeyPadButton paints each key's face and
 * label, and SecretsWithShakingAnimation paints the dots shifted by its animation.
 */
#include "settings/lock/screen_lock.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QGridLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/svg_icon.h"

namespace korvel {

namespace {

// A square key with a margin of 10 around a rounded face.
class KeyPadButton : public QAbstractButton {
public:
    KeyPadButton(KeyPadButtonConfig config, QString label, QWidget *content, bool transparent, QWidget *parent)
        : QAbstractButton(parent), _config(config), _transparent(transparent), _content(content)
    {
        setText(label);
        // Twenty wider and taller than the face, giving the margin of 10 on each side; size 68
        // makes an 88 by 88 key.
        setFixedSize(config.size + 20, config.size + 20);
        setCursor(Qt::PointingHandCursor);
        // Keys never take focus, so the keyboard focus stays with the screen.
        setFocusPolicy(Qt::NoFocus);
        if (_content) {
            _content->setParent(this);
            // Clicks pass through the content to the key beneath.
            _content->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        if (_content) {
            // The content keeps its size hint, shrunk to fit the face, and is centred in the whole
            // key.
            const QSize s = _content->sizeHint().boundedTo(QSize(_config.size, _config.size));
            _content->setGeometry(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s));
        }
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const BaseTheme b = baseTheme();
        const QRectF face = QRectF(rect()).adjusted(10, 10, -10, -10);
        // Action keys are transparent: no face, only their content.
        if (!_transparent) {
            QColor bg = _config.backgroundColor.isValid() ? _config.backgroundColor : b.surfaceColor;
            // A press darkens more than a hover: factors 112 and 104 make the colour about 11% and
            // 4% darker.
            if (isDown())
                bg = bg.darker(112);
            else if (underMouse() && isEnabled())
                bg = bg.darker(104);
            p.setPen(Qt::NoPen);
            p.setBrush(bg);
            p.drawRoundedRect(face, 12, 12);
        }
        // Action keys have an empty label, so only digit keys draw text.
        if (!text().isEmpty()) {
            QFont f = font();
            f.setPixelSize(_config.fontSize);
            f.setWeight(QFont::Medium);
            p.setFont(f);
            p.setPen(_config.foregroundColor.isValid() ? _config.foregroundColor : b.textPrimaryColor);
            p.drawText(face, Qt::AlignCenter, text());
        }
    }

private:
    KeyPadButtonConfig _config;
    bool _transparent;
    QWidget *_content;
};

} // namespace

SecretsWithShakingAnimation::SecretsWithShakingAnimation(int digits, SecretsConfig config, QWidget *parent)
    : QWidget(parent), _digits(digits), _config(config)
{
    setObjectName(QStringLiteral("secrets"));
    _shake = new QVariantAnimation(this);
    // The offset runs from 0 to 0.05 of the widget width in 80 ms each way.
    _shake->setDuration(80);
    _shake->setEasingCurve(QEasingCurve::InElastic);
    _shake->setStartValue(0.0);
    _shake->setEndValue(0.05);
    connect(_shake, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        _offset = v.toDouble();
        update();
    });
    connect(_shake, &QVariantAnimation::finished, this, [this] {
        // out, then back again
        if (_shake->direction() == QAbstractAnimation::Forward) {
            _shake->setDirection(QAbstractAnimation::Backward);
            _shake->start();
        } else {
            // The direction is reset for the next shake and the offset zeroed, so the dots rest
            // centred.
            _shake->setDirection(QAbstractAnimation::Forward);
            _offset = 0;
            update();
        }
    });
}

void SecretsWithShakingAnimation::setFilled(int count)
{
    // Not clamped: a count at or above the digit count fills every dot, and zero or less fills
    // none.
    _filled = count;
    update();
}

void SecretsWithShakingAnimation::shake()
{
    // Stopping first restarts a running shake from its forward half.
    _shake->stop();
    _shake->setDirection(QAbstractAnimation::Forward);
    _shake->start();
}

bool SecretsWithShakingAnimation::isShaking() const
{
    return _shake->state() == QAbstractAnimation::Running;
}

QSize SecretsWithShakingAnimation::sizeHint() const
{
    const SecretConfig &c = _config.secretConfig;
    // With defaults and 4 digits: 4·12 + 3·12 = 84 wide and 20 + 12 + 50 = 82 high.
    return {_digits * c.size + (_digits - 1) * _config.spacing, _config.paddingTop + c.size + _config.paddingBottom};
}

void SecretsWithShakingAnimation::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const SecretConfig &c = _config.secretConfig;
    const int rowWidth = _digits * c.size + (_digits - 1) * _config.spacing;
    // The row is centred in the widget and shifted by the animated fraction of the widget width.
    qreal x = (width() - rowWidth) / 2.0 + _offset * width();
    for (int i = 0; i < _digits; ++i) {
        const QRectF dot(x, _config.paddingTop, c.size, c.size);
        const QColor primary = baseTheme().primaryColor;
        p.setPen(QPen(c.borderColor.isValid() ? c.borderColor : primary, c.borderWidth));
        // Dots before the filled count use the enabled colour and the rest the disabled one,
        // transparent by default, so only the ring shows.
        p.setBrush(i < _filled ? (c.enabledColor.isValid() ? c.enabledColor : primary) : c.disabledColor);
        // A half-pixel inset keeps the default 1-pixel border inside the dot's rectangle.
        p.drawEllipse(dot.adjusted(0.5, 0.5, -0.5, -0.5));
        x += c.size + _config.spacing;
    }
}

ScreenLock::ScreenLock(Options options, QWidget *parent) : QWidget(parent), _o(std::move(options))
{
    setObjectName(QStringLiteral("screenLock"));
    // Digits read left to right in every language.
    setLayoutDirection(Qt::LeftToRight);
    // A caller's controller is used as given and outlives this screen; otherwise the screen owns a
    // new one.
    _input = _o.inputController ? _o.inputController : new InputController(this);
    _input->initialize(_o.digits, _o.onValidate);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    column->addStretch(1);
    if (_o.title) {
        _o.title->setParent(this);
        column->addWidget(_o.title); // full width: its texts centre themselves
    }
    _secrets = new SecretsWithShakingAnimation(_o.digits, _o.secretsConfig, this);
    // Twice the row width leaves room for the shake: with 84 wide dots the widget is at least 168,
    // and 0.05 of 168 moves the row about 8 pixels, well inside the 42-pixel margin.
    _secrets->setMinimumWidth(_secrets->sizeHint().width() * 2);
    column->addWidget(_secrets, 0, Qt::AlignHCenter);
    AppTextOptions mo;
    mo.textAlign = Qt::AlignHCenter;
    mo.style = appTheme().textStyle(AppTextEnum::bodyMedium).withColor(baseTheme().errorColor);
    _message = new AppText(QString(), mo, this);
    _message->setObjectName(QStringLiteral("screenLockMessage"));
    _message->hide();
    column->addWidget(_message, 0, Qt::AlignHCenter);

    auto *pad = new QWidget(this);
    pad->setObjectName(QStringLiteral("keyPad"));
    auto *grid = new QGridLayout(pad);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    const KeyPadConfig &k = _o.keyPadConfig;
    for (int d = 0; d <= 9; ++d) {
        // A short inputStrings list falls back to the digit itself; the key adds its label, not
        // its index.
        const QString label = k.inputStrings.value(d, QString::number(d));
        auto *b = new KeyPadButton(k.buttonConfig, label, nullptr, false, pad);
        b->setObjectName(QStringLiteral("key_%1").arg(d));
        connect(b, &QAbstractButton::clicked, this, [this, label] {
            // After acceptance _isEnabled is false, so clicks do nothing.
            if (_isEnabled && _input)
                _input->addCharacter(label);
        });
        _digitButtons << b;
        if (d == 0)
            grid->addWidget(b, 3, 1);
        else
            grid->addWidget(b, (d - 1) / 3, (d - 1) % 3);
    }
    // The left key gets no click handler of its own, hence the arrow cursor.
    auto *left = new KeyPadButton(k.actionButtonConfig, {}, _o.cancelButton, true, pad);
    left->setObjectName(QStringLiteral("key_cancel"));
    left->setCursor(Qt::ArrowCursor);
    grid->addWidget(left, 3, 0);
    auto *deleteIcon = new SvgIcon(_o.deleteIcon, _o.deleteIconSize, baseTheme().textPrimaryColor);
    _delete = new KeyPadButton(k.actionButtonConfig, {}, deleteIcon, true, pad);
    _delete->setObjectName(QStringLiteral("key_delete"));
    connect(_delete, &QAbstractButton::clicked, this, [this] {
        if (_isEnabled && _input)
            _input->removeCharacter();
    });
    grid->addWidget(_delete, 3, 2);
    // Keep the cell of the delete key when it is hidden.
    QSizePolicy sp = _delete->sizePolicy();
    sp.setRetainSizeWhenHidden(true);
    _delete->setSizePolicy(sp);
    column->addWidget(pad, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // Every change of the entry refreshes the dots and the delete key. The calls after the
    // connects bring them in line with an input that may already hold digits.
    connect(_input, &InputController::valueChanged, this, [this](const QString &v) {
        _secrets->setFilled(int(v.size()));
        refreshDelete();
    });
    connect(_input, &InputController::verified, this, &ScreenLock::onVerified);
    _secrets->setFilled(int(_input->value().size()));
    refreshDelete();
}

QAbstractButton *ScreenLock::digitButton(int digit) const
{
    // The index is the digit; anything outside the list gives null.
    return digit >= 0 && digit < _digitButtons.size() ? _digitButtons.at(digit) : nullptr;
}

void ScreenLock::setMessage(const QString &text)
{
    _message->setText(text);
    _message->setVisible(!text.isEmpty());
}

QString ScreenLock::message() const
{
    return _message->isVisible() ? _message->text() : QString();
}

void ScreenLock::onVerified(bool accepted)
{
    if (accepted) {
        // The keys are disabled and delete hidden before onUnlocked runs, so the entry cannot
        // change while the caller reacts.
        _isEnabled = false;
        for (auto *b : _digitButtons)
            b->setEnabled(false);
        refreshDelete();
        if (_o.onUnlocked)
            _o.onUnlocked();
        return;
    }
    // The dots shake at once and stay filled for clearDelayMs (300 ms) so the wrong entry stays
    // visible. The input is then cleared, unless the controller has gone or this screen was
    // deleted first.
    _secrets->shake();
    emit refused();
    QPointer<InputController> input = _input;
    QTimer::singleShot(clearDelayMs, this, [input] {
        if (input)
            input->clear();
    });
}

void ScreenLock::refreshDelete()
{
    // Delete shows only while the keypad is live, a controller exists and at least one digit is
    // typed.
    _delete->setVisible(_isEnabled && _input && !_input->currentInputs.isEmpty());
}

void ScreenLock::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor bg = _o.config.backgroundColor.isValid() ? _o.config.backgroundColor : appTheme().colors().backgroundColor;
    if (_o.useBlur)
        bg.setAlphaF(0.97); // the page beneath shows only as a faint shade
    p.fillRect(rect(), bg);
}

} // namespace korvel
