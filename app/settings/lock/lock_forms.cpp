/*
 * Builds the parts of the lock screens. lockHeader stacks a logo or tinted icon over a centred
 * title and an optional subtitle. PasswordLockForm puts that header over an obscured required
 * field, a hidden error line and a submit button, and both Enter and the button call submit, which
 * hands the text to onSubmit. makeStoredPinLock sets up a four-digit ScreenLock that checks each
 * full entry against the stored pin through AppLockSecrets. When further tries must wait, it shows
 * that wait on the lock.
 */
#include "settings/lock/lock_forms.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/validation/form_validation_utils.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "generated/l10n.h"

namespace korvel {

QString lockWaitText(qint64 waitMs)
{
    // Rounds up to whole seconds, with at least 1: 1500 ms gives 2, 1000 gives 1, and 1 ms, 0 or
    // negative waits give 1.
    const qint64 seconds = (waitMs + 999) / 1000;
    return S::current().lockWaitMessage(QString::number(std::max<qint64>(seconds, 1)));
}

namespace {

// A picture from the assets in its own colours.
class AssetImage : public QWidget {
public:
    AssetImage(const QString &asset, QSize size) : _asset(asset) { setFixedSize(size); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawPixmap(rect(), KitAssets::renderSvg(KitAssets::path(_asset), size(), QColor(), devicePixelRatioF()));
    }

private:
    QString _asset;
};

} // namespace

QWidget *lockHeader(const QString &icon, const QString &title, const QString &subtitle, bool logo)
{
    auto *box = new QWidget;
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    QWidget *picture = nullptr;
    // With logo set, the 50-pixel asset image is used and icon is ignored; otherwise the icon is
    // drawn at 30 in the theme's primary colour.
    if (logo)
        picture = new AssetImage(QStringLiteral("assets/images/Logo.svg"), QSize(50, 50));
    else
        picture = new SvgIcon(icon, 30, baseTheme().primaryColor);
    v->addWidget(picture, 0, Qt::AlignHCenter);
    AppTextOptions center;
    center.textAlign = Qt::AlignHCenter;
    auto *t = AppText::titleMedium(title, center);
    t->setObjectName(QStringLiteral("lockTitle"));
    v->addWidget(t);
    // An empty subtitle adds no widget, which leaves no gap under the title.
    if (!subtitle.isEmpty()) {
        auto *s = AppText::titleSmall(subtitle, center);
        s->setObjectName(QStringLiteral("lockSubtitle"));
        v->addWidget(s);
    }
    return box;
}

PasswordLockForm::PasswordLockForm(Options options, QWidget *parent) : QWidget(parent), _o(std::move(options))
{
    setObjectName(QStringLiteral("passwordLockForm"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(24, 24, 24, 24);
    v->setSpacing(16);
    v->addStretch(1);
    v->addWidget(lockHeader(QStringLiteral("LockPassword"), _o.heading, _o.subheading));

    AppTextFieldOptions fo;
    fo.hintText = S::current().pinCodeHint();
    fo.obscureText = true;
    fo.showCounter = false;
    fo.showClearIcon = false;
    const auto rules = FormValidationUtils::required();
    // The rules are copied into the validator so they outlive this constructor.
    fo.validator = [rules](const QString &t) { return rules.validate(t); };
    // Both the field and the button go through submit, so both are blocked by busy and by the
    // required-field check.
    fo.onFieldSubmitted = [this](const QString &) { submit(); };
    _field = new AppTextField(fo, this);
    _field->setObjectName(QStringLiteral("lockPasswordField"));
    _field->setMaximumWidth(_o.fieldWidth);
    // The width runs from fieldWidth capped at 320 up to fieldWidth. For example, 400 gives 320 to
    // 400, and 250 gives exactly 250.
    _field->setMinimumWidth(std::min(_o.fieldWidth, 320));
    v->addWidget(_field, 0, Qt::AlignHCenter);

    AppTextOptions mo;
    mo.textAlign = Qt::AlignHCenter;
    mo.style = appTheme().textStyle(AppTextEnum::bodyMedium).withColor(baseTheme().errorColor);
    _message = new AppText(QString(), mo, this);
    _message->setObjectName(QStringLiteral("lockMessage"));
    _message->hide();
    v->addWidget(_message);

    AppButtonOptions bo;
    if (_o.buttonArrow)
        bo.endIcon = new SvgIcon(QStringLiteral("arrow_forward"), 15, Qt::white);
    _button = new AppButton([this] { submit(); }, _o.buttonText, bo, this);
    _button->setObjectName(QStringLiteral("lockSubmit"));
    _button->setMinimumWidth(std::min(_o.fieldWidth, 320));
    _button->setMaximumWidth(_o.fieldWidth);
    v->addWidget(_button, 0, Qt::AlignHCenter);
    v->addStretch(1);

    // Return and Enter submit; only the press counts, not its repeats.
    if (_field->lineEdit())
        _field->lineEdit()->installEventFilter(this);
    // Focusing the form passes focus to the line edit, so typing can start at once.
    setFocusProxy(_field->lineEdit());
}

bool PasswordLockForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            if (!k->isAutoRepeat())
                submit();
            // Return and Enter are consumed even on repeat, so the line edit never receives them.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString PasswordLockForm::entry() const
{
    return _field->text();
}

void PasswordLockForm::clearEntry()
{
    _field->setText(QString());
}

void PasswordLockForm::submit()
{
    // Nothing is sent while busy or while the field fails validation.
    if (_busy || !_field->validate())
        return;
    if (_o.onSubmit)
        _o.onSubmit(_field->text());
}

void PasswordLockForm::setMessage(const QString &text)
{
    _message->setText(text);
    _message->setVisible(!text.isEmpty());
}

QString PasswordLockForm::message() const
{
    // A hidden message reads as empty even if it still holds old text.
    return _message->isVisible() ? _message->text() : QString();
}

void PasswordLockForm::focusField()
{
    if (_field->lineEdit())
        _field->lineEdit()->setFocus(Qt::OtherFocusReason);
}

void PasswordLockForm::setBusy(bool busy)
{
    // Busy blocks the key path through submit as well as the button, so Enter presses are dropped
    // too.
    _busy = busy;
    _button->setEnabled(!busy);
}

ScreenLock *makeStoredPinLock(PinLockOptions o, QWidget *parent)
{
    // The validation lambda is built before the screen exists, so it captures this shared holder,
    // which is filled in after construction. The QPointer becomes null if the screen is deleted
    // while verify is awaited, and then the message step is skipped.
    auto lock = std::make_shared<QPointer<ScreenLock>>();
    ScreenLockOptions so;
    // The stored pin lock is always four digits, whatever the options say.
    so.digits = 4;
    so.title = o.title;
    so.inputController = o.input;
    so.useBlur = o.useBlur;
    so.cancelButton = o.cancelButton;
    so.deleteIconSize = o.deleteIconSize;
    so.keyPadConfig.buttonConfig = {o.digitSize, 36, {}, {}};
    so.keyPadConfig.actionButtonConfig = {o.actionSize, 36, {}, {}};
    auto onAccepted = o.onAccepted;
    so.onValidate = [lock, onAccepted](QString entry) -> QCoro::Task<bool> {
        const LockCheckResult r = co_await AppLockSecrets::verify(LockSecretKind::pin, std::move(entry));
        if (*lock)
            (*lock)->setMessage(r.accepted() || r.waitMs == 0 ? QString() : lockWaitText(r.waitMs));
        // onAccepted runs before the verdict returns to the lock, and only for an accepted entry.
        if (r.accepted() && onAccepted)
            onAccepted();
        co_return r.accepted();
    };
    auto *screen = new ScreenLock(so, parent);
    *lock = screen;
    return screen;
}

} // namespace korvel
