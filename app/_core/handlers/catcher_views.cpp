/*
 * Builds the two crash views. CatcherErrorView holds a compact form (a 40 px mark) and a full form
 * (mark, title, description, details), and applyWidth shows exactly one of them by the current
 * width, at construction and on every resize. CatcherReportPage stacks mark, title, description
 * and an optional trace box over accept and cancel buttons that both report to one callback.
 * centred and detailsBox supply the texts and the trace box for both.
 */
#include "_core/handlers/catcher_views.h"

#include <QFontDatabase>
#include <QLabel>
#include <QVBoxLayout>

#include "_core/handlers/catcher_handler.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_scroll_area.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/submit_cancel_buttons.h"
#include "_zv_shared/widgets/svg_icon.h"

namespace korvel {

namespace {

AppText *centred(const QString &text, AppTextEnum role, QWidget *parent, std::optional<int> weight = std::nullopt)
{
    AppTextOptions o;
    o.type = role;
    // Without a weight the theme's style for the role is used as is.
    if (weight)
        o.style = appTheme().textStyle(role).withWeight(*weight);
    o.textAlign = Qt::AlignHCenter;
    auto *t = new AppText(text, o, parent);
    // The report texts are Persian in both languages: they keep their own reading order, so the
    // full stop stays at their end in the English interface too.
    t->setLayoutDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    return t;
}

// The error's details as they were caught: left to right, selectable, scrolling when long.
QWidget *detailsBox(const QString &details, QWidget *parent)
{
    auto *scroll = new AppScrollArea(parent);
    scroll->setObjectName(QStringLiteral("errorDetails"));
    // The scroll area's viewport paints no background of its own.
    scroll->viewport()->setAutoFillBackground(false);
    auto *label = new QLabel(details);
    label->setObjectName(QStringLiteral("errorDetailsText"));
    label->setLayoutDirection(Qt::LeftToRight);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(false); // a trace reads line by line; long lines scroll sideways
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Uses the theme's small body pixel size, or 12 px when the theme gives none.
    mono.setPixelSize(appTheme().textStyle(AppTextEnum::bodySmall).pixelSize.value_or(12));
    label->setFont(mono);
    QPalette pal = label->palette();
    // The trace text uses the theme's secondary text colour.
    pal.setColor(QPalette::WindowText, appTheme().colors().textSecondaryColor);
    label->setPalette(pal);
    label->setContentsMargins(8, 8, 8, 8);
    scroll->setWidget(label);
    return scroll;
}

} // namespace

CatcherErrorView::CatcherErrorView(const QString &title, const QString &description, const QString &details,
                                   QWidget *parent)
    : QWidget(parent), _title(title), _description(description), _details(details)
{
    setObjectName(QStringLiteral("errorView"));
    const QColor red = appTheme().colors().errorColor;
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);

    // The compact form holds only the 40 px mark, centred.
    _compact = new QWidget(this);
    auto *c = new QVBoxLayout(_compact);
    c->addWidget(new SvgIcon(QStringLiteral("error_circle"), 40, red, false, _compact), 0, Qt::AlignCenter);
    stack->addWidget(_compact);

    _full = new QWidget(this);
    // The full form asks for no width of its own, so a narrow place gets the compact one.
    _full->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *col = new QVBoxLayout(_full);
    col->setContentsMargins(24, 32, 24, 24);
    col->setSpacing(12);
    col->addWidget(new SvgIcon(QStringLiteral("error_circle"), 56, red, false, _full), 0, Qt::AlignHCenter);
    col->addWidget(centred(title, AppTextEnum::titleLarge, _full, 700));
    col->addWidget(centred(description, AppTextEnum::bodyMedium, _full));
    // Details take all spare height and scroll; without them a stretch keeps the texts at the top.
    if (!details.isEmpty())
        col->addWidget(detailsBox(details, _full), 1);
    else
        col->addStretch(1);
    stack->addWidget(_full);
    // Sets the visible form for the width at construction; resizeEvent keeps it right afterwards.
    applyWidth();
}

bool CatcherErrorView::isCompact() const
{
    // A width of 149 gives the compact form, 150 the full one.
    return width() < compactBelowWidth;
}

void CatcherErrorView::applyWidth()
{
    _compact->setVisible(isCompact());
    _full->setVisible(!isCompact());
}

void CatcherErrorView::resizeEvent(QResizeEvent *e)
{
    // The forms switch before the base handler runs.
    applyWidth();
    QWidget::resizeEvent(e);
}

CatcherReportPage::CatcherReportPage(const CatcherTexts &texts, const QString &trace,
                                     std::function<void(bool)> done, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("catcherReportPage"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 16, 0, 0);
    col->setSpacing(12);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(24, 0, 24, 0);
    body->setSpacing(12);
    body->addWidget(new SvgIcon(QStringLiteral("error_circle"), 48, appTheme().colors().errorColor, false, this), 0,
                    Qt::AlignHCenter);
    body->addWidget(centred(texts.pageTitle, AppTextEnum::titleLarge, this, 700));
    body->addWidget(centred(texts.pageDescription, AppTextEnum::bodyMedium, this));
    if (!trace.isEmpty()) {
        QWidget *box = detailsBox(trace, this);
        // The trace box is capped at 260 px high so the buttons stay in view; a longer trace
        // scrolls.
        box->setMaximumHeight(260);
        body->addWidget(box);
    }
    col->addLayout(body);
    SubmitCancelButtonsOptions o;
    o.cancelText = texts.cancel;
    // Each button gets its own copy of done: cancel passes false, accept passes true.
    o.onCancel = [done] { done(false); };
    col->addWidget(new SubmitCancelButtons(texts.accept, [done] { done(true); }, o, this));
}

} // namespace korvel
