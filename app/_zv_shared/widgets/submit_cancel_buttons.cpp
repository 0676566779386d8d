/*
 * Builds the button bars at the foot of sheets and dialogs from flat AppButtons.
 * SubmitCancelButtons stacks a horizontal divider over a row where submit and cancel share the
 * width equally, split by a vertical divider 47 pixels high; cancel runs the caller's handler or
 * closes the current route through KitEnvironment. SubmitCancelButtonsCompat places cancel and
 * then submit side by side, both in the primary colour with radius 8. In SubmitCancelButtons only
 * the submit button shows loading, set from the options at build time and later through
 * setLoading.
 */
#include "_zv_shared/widgets/submit_cancel_buttons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/kit_environment.h"
#include "generated/l10n.h"

namespace korvel {

namespace {

// A divider line in the theme's divider colour and thickness.
class Divider : public QWidget {
public:
    // A horizontal divider is one pixel high and stretches across its row. A vertical one is one
    // pixel wide, with a fixed height only when length is positive. Both repaint in the new colour
    // when the theme changes.
    explicit Divider(Qt::Orientation o, int length = -1) : _o(o)
    {
        if (o == Qt::Horizontal) {
            setFixedHeight(1);
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        } else {
            setFixedWidth(1);
            if (length > 0)
                setFixedHeight(length);
        }
        connect(&AppThemeModeManager::instance(), &AppThemeModeManager::themeChanged, this,
                qOverload<>(&QWidget::update));
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), appTheme().dividerColor());
    }

private:
    Qt::Orientation _o;
};

} // namespace

SubmitCancelButtons::SubmitCancelButtons(const QString &submitText, std::function<void()> onSubmit, Options o,
                                         QWidget *parent)
    : QWidget(parent)
{
    const AppTheme &t = appTheme();
    // An invalid submitColor falls back to the base theme's primary colour.
    const QColor submitColor = o.submitColor.isValid() ? o.submitColor : baseTheme().primaryColor;
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new Divider(Qt::Horizontal));
    auto *row = new QHBoxLayout;
    row->setSpacing(0);

    AppButton::Options so;
    so.showLoading = o.isLoading;
    so.borderRadius = 0;
    // The hover tint is the submit colour at alpha 50 of 255.
    QColor hover = submitColor;
    hover.setAlpha(50);
    so.hoverColor = hover;
    so.textStyle = t.textStyle(AppTextEnum::titleSmall).withColor(submitColor).withWeight(600);
    _submit = AppButton::flat(std::move(onSubmit), submitText, so);
    _submit->setObjectName(QStringLiteral("submitButton"));
    _submit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    AppButton::Options co;
    co.borderRadius = 0;
    co.textStyle = t.textStyle(AppTextEnum::titleSmall).withWeight(600);
    // The default cancel captures this bar, so a tap closes whichever route holds the bar at that
    // moment.
    std::function<void()> cancel = o.onCancel ? o.onCancel : [this] { KitEnvironment::closeCurrentRoute(this); };
    _cancel = AppButton::flat(std::move(cancel), o.cancelText.value_or(S::current().cancel()), co);
    _cancel->setObjectName(QStringLiteral("cancelButton"));
    _cancel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // Both buttons get stretch 1 and the divider stretch 0, so the two halves split the row
    // evenly.
    row->addWidget(_submit, 1);
    row->addWidget(new Divider(Qt::Vertical, 47), 0, Qt::AlignVCenter);
    row->addWidget(_cancel, 1);
    col->addLayout(row);
}

// Only the submit button changes; cancel is left as it is.
void SubmitCancelButtons::setLoading(bool loading)
{
    _submit->setLoading(loading);
}

SubmitCancelButtonsCompat::SubmitCancelButtonsCompat(const QString &submitText, std::function<void()> onSubmit,
                                                     QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    AppButton::Options o;
    o.borderRadius = 8;
    o.textStyle = appTheme().textStyle(AppTextEnum::titleSmall).withColor(appTheme().colors().primaryColor);
    // Cancel is added to the row first, so it sits on the leading side, before submit.
    _cancel = AppButton::flat([this] { KitEnvironment::closeCurrentRoute(this); }, S::current().cancel(), o);
    _submit = AppButton::flat(std::move(onSubmit), submitText, o);
    _cancel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _submit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(_cancel, 1);
    row->addWidget(_submit, 1);
}

} // namespace korvel
