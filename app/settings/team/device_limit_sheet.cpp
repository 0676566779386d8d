/*
 * Builds the bodies of three picker sheets for the team screens: a device-limit list offering
 * limits 1 to 10, a single-choice list and a one-field text editor. Each body is a plain widget
 * whose tiles or buttons close the enclosing ModalRoute they sit in, passing the picked value, or
 * an empty QVariant when nothing was picked. DeviceLimitSheet::show hands its body to
 * showBottomSheetOrDialogFor and awaits the result. ChoiceTile, a MemberTappable, fixes its label
 * colours when built but reads the accent colour again each time it paints its frame.
 */
#include "settings/team/device_limit_sheet.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "generated/l10n.h"
#include "settings/team/member_common.h"

namespace korvel {

namespace {
// The look's own colours, read when drawn so that a switch of the look reaches them.
QColor accentColour() { return baseTheme().primaryColor; }
// A fixed colour for the below-usage icon; unlike the accent, it is not read from the look.
const QColor kWarning(0xF1, 0xCF, 0x30);

// A tile of a choice list: tinted with the accent and checked when it is the current choice.
class ChoiceTile : public MemberTappable {
public:
    // The label, current and belowUsage properties record the tile's state on the widget alongside
    // its visible text.
    ChoiceTile(const QString &label, bool current, bool warn, std::function<void()> onTap)
        : MemberTappable(std::move(onTap)), _current(current)
    {
        const BaseTheme b = baseTheme();
        setObjectName(QStringLiteral("choiceTile"));
        setProperty("label", label);
        setProperty("current", current);
        setProperty("belowUsage", warn);
        auto *h = new QHBoxLayout(this);
        h->setContentsMargins(14, 10, 14, 10);
        h->setSpacing(8);
        AppTextOptions o;
        // The current tile's label gets the accent colour at weight 600; the others get primary
        // text at 400. These colours are fixed at construction.
        o.style = appTheme().textStyle(AppTextEnum::titleSmall).withColor(current ? accentColour() : b.textPrimaryColor).withWeight(current ? 600 : 400);
        h->addWidget(new AppText(label, o), 1);
        // A current tile that is also below usage shows both icons, the info icon before the check
        // mark.
        if (warn) {
            auto *w = new SvgIcon(QStringLiteral("InfoCircle"), 14, kWarning);
            w->setObjectName(QStringLiteral("belowUsageIcon"));
            h->addWidget(w);
        }
        if (current)
            h->addWidget(new SvgIcon(QStringLiteral("CheckSquare"), 18, accentColour()));
    }

protected:
    // A current tile gets a 1-pixel accent outline over the accent at 10% alpha; any other tile
    // gets a divider outline over the dialog background. The half-pixel inset keeps the 1-pixel
    // pen inside the widget so its edges are not clipped.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = accentColour();
        fill.setAlphaF(0.10);
        p.setPen(_current ? QPen(accentColour(), 1) : QPen(appTheme().dividerColor(), 1));
        p.setBrush(_current ? fill : appTheme().dialogBackground());
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }

private:
    // This is read only by paintEvent and is fixed at construction, so a different choice needs
    // new tiles.
    bool _current;
};

// Secondary-coloured small body text that wraps to at most five lines.
AppText *note(const QString &text)
{
    AppTextOptions o;
    o.style = appTheme().textStyle(AppTextEnum::bodySmall).withColor(baseTheme().textSecondaryColor);
    o.maxLines = 5;
    return new AppText(text, o);
}

AppText *sheetTitle(const QString &text)
{
    AppTextOptions o;
    o.textAlign = Qt::AlignHCenter;
    return AppText::titleMedium(text, o);
}

// Does nothing when the widget is not inside a ModalRoute.
void closeRoute(QWidget *inside, const QVariant &value)
{
    if (ModalRoute *route = ModalRoute::of(inside))
        route->close(value);
}
} // namespace

// Order from top to bottom: title, explanation card, usage line, ten limit tiles, warning. The
// usage line appears only when there is a current limit, and the warning only when devices are in
// use.
QWidget *DeviceLimitSheet::buildBody(std::optional<int> currentLimit, int devicesInUse)
{
    const S &s = S::current();
    const BaseTheme b = baseTheme();
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("deviceLimitSheet"));
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(20, 16, 20, 20);
    v->setSpacing(8);
    v->addWidget(sheetTitle(s.deviceLimitSheetTitle()));

    auto *info = new QWidget;
    auto *ih = new QHBoxLayout(info);
    ih->setContentsMargins(10, 8, 10, 8);
    ih->addWidget(new SvgIcon(QStringLiteral("InfoCircle"), 16, b.textSecondaryColor), 0, Qt::AlignTop);
    AppTextOptions io;
    io.style = appTheme().textStyle(AppTextEnum::bodySmall).withColor(b.textSecondaryColor);
    io.maxLines = 8;
    ih->addWidget(new AppText(s.deviceLimitExplanation(), io), 1);
    v->addWidget(new MemberCard(info, 0));

    if (currentLimit) {
        auto *usage = note(s.deviceLimitCurrentUsage(devicesInUse, *currentLimit));
        usage->setObjectName(QStringLiteral("deviceLimitUsage"));
        v->addWidget(usage);
    }
    for (int value = 1; value <= 10; ++value) {
        // An optional compared with an int is false when the optional is empty, so with no limit
        // set no tile is marked.
        const bool current = currentLimit == value;
        const QString label = value == 1 ? s.deviceCountSingle() : s.deviceCount(value);
        // The mark goes on limits strictly below the count in use: with 3 devices, tiles 1 and 2
        // are marked but 3 is not. The action is set afterwards because it needs the tile pointer.
        auto *tile = new ChoiceTile(label, current, value < devicesInUse, {});
        // Tapping the current limit closes with an empty QVariant, the same result as dismissing
        // the sheet. With a current limit of 4, tapping 4 yields none and tapping 6 yields 6. The
        // raw tile pointer is safe to capture because the lambda is stored inside that tile.
        tile->setOnTap([tile, value, current] { closeRoute(tile, current ? QVariant() : QVariant(value)); });
        tile->setProperty("limit", value);
        v->addWidget(tile);
    }
    // The warning appears whenever any device is in use, even when no tile is marked. With one
    // device in use, no tile is below 1.
    if (devicesInUse > 0) {
        auto *warning = note(s.deviceLimitBelowUsageWarning(devicesInUse));
        warning->setObjectName(QStringLiteral("deviceLimitWarning"));
        v->addWidget(warning);
    }
    return body;
}

// The factory ignores the widget it is given and builds the body from the captured limit and
// count.
QCoro::Task<std::optional<int>> DeviceLimitSheet::show(QWidget *context, std::optional<int> currentLimit, int devicesInUse)
{
    co_return co_await showBottomSheetOrDialogFor<int>(
        context, [currentLimit, devicesInUse](QWidget *) { return buildBody(currentLimit, devicesInUse); });
}

// Unlike the device-limit sheet, tapping the current tile still closes with its index. A
// currentIndex outside the list marks no tile.
QWidget *buildChoiceSheet(const QString &title, const QStringList &labels, int currentIndex)
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("choiceSheet"));
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(20, 16, 20, 20);
    v->setSpacing(8);
    v->addWidget(sheetTitle(title));
    for (int i = 0; i < labels.size(); ++i) {
        auto *tile = new ChoiceTile(labels[i], i == currentIndex, false, {});
        tile->setOnTap([tile, i] { closeRoute(tile, i); });
        v->addWidget(tile);
    }
    return body;
}

QWidget *buildTextEditorSheet(const QString &title, const QString &initialText, std::function<QCoro::Task<void>(QString)> save,
                              bool numeric)
{
    const S &s = S::current();
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("textEditorSheet"));
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(20, 16, 20, 20);
    v->setSpacing(12);
    v->addWidget(sheetTitle(title));
    AppTextFieldOptions fo;
    fo.initialValue = initialText;
    fo.autofocus = true;
    // This only sets the input-method hint; the text itself is not checked for digits.
    fo.keyboardType = numeric ? Qt::ImhFormattedNumbersOnly : Qt::ImhNone;
    auto *field = new AppTextField(fo);
    field->setObjectName(QStringLiteral("editorField"));
    v->addWidget(field);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *cancel = AppButton::outlined([body] { closeRoute(body, {}); }, s.cancel());
    cancel->setObjectName(QStringLiteral("editorCancel"));
    // Built without an action; the action is set once submit exists, because submit captures this
    // button.
    AppButton *saveButton = AppButton::filled({}, s.save());
    saveButton->setObjectName(QStringLiteral("editorSave"));
    // The button and the Return key share this handler. Disabling the button before the save makes
    // a second press return early while a save is pending. Nothing here re-enables the button,
    // since the sheet closes after saving.
    const auto submit = [body, field, saveButton, save] {
        if (!saveButton->isEnabled())
            return;
        saveButton->setEnabled(false);
        // The coroutine takes its arguments by value so they live in its frame after submit
        // returns. The QPointer lets it skip closing when the sheet was destroyed during the save.
        // Its task is not kept, so the save runs on without submit.
        [](QPointer<QWidget> sheet, QString text, std::function<QCoro::Task<void>(QString)> action) -> QCoro::Task<void> {
            co_await action(text);
            if (sheet)
                closeRoute(sheet, {});
        }(body, field->text().trimmed(), save);
    };
    saveButton->setAction(submit);
    // Using body as the context drops this connection when the sheet is destroyed.
    QObject::connect(field->lineEdit(), &QLineEdit::returnPressed, body, submit);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(saveButton, 1);
    v->addLayout(buttons);
    return body;
}

} // namespace korvel
