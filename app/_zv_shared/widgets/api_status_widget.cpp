/*
 * Holds the base view behind ApiStatusWidget: one slot in a zero-margin vertical layout whose
 * content is swapped as the status moves between idle, loading, success and failure. Each show
 * method builds a fresh widget and passes it to replace, which discards the previous one and sets
 * the size policy; placeSoleChild is the layout helper RxListener uses for its single child.
 */
#include "_zv_shared/widgets/api_status_widget.h"

#include <QVBoxLayout>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_indicator.h"
#include "generated/l10n.h"
#include "_zv_shared/widgets/layout_clearing.h"

namespace korvel {

void placeSoleChild(QWidget *host, QWidget *child)
{
    auto *l = new QVBoxLayout(host);
    l->setContentsMargins(0, 0, 0, 0);
    if (child)
        l->addWidget(child);
}

ApiStatusViewBase::ApiStatusViewBase(std::function<void()> onRetry, QWidget *parent)
    : QWidget(parent), _onRetry(std::move(onRetry))
{
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
}

QSize ApiStatusViewBase::sizeHint() const
{
    // Idle takes no room at all.
    if (_shown == Shown::nothing || !_current)
        return {0, 0};
    return layout()->sizeHint();
}

// _retry is cleared because the old content held the button, which is why showRetry sets it only
// after this call. Idle gets a fixed policy, so with its 0×0 hint the view takes no room;
// updateGeometry makes the parent layout read the new hint.
void ApiStatusViewBase::replace(QWidget *w, Shown shown)
{
    if (_current)
        discardLater(_current);
    _retry = nullptr;
    _current = w;
    _shown = shown;
    if (w)
        layout()->addWidget(w);
    setSizePolicy(shown == Shown::nothing ? QSizePolicy::Fixed : QSizePolicy::Preferred,
                  shown == Shown::nothing ? QSizePolicy::Fixed : QSizePolicy::Preferred);
    updateGeometry();
}

void ApiStatusViewBase::showNothing()
{
    replace(nullptr, Shown::nothing);
}

void ApiStatusViewBase::showSpinner()
{
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(8, 8, 8, 8);
    l->addWidget(new AppProgressRing(36, 4), 0, Qt::AlignCenter);
    replace(box, Shown::spinner);
}

void ApiStatusViewBase::showResult(QWidget *view)
{
    replace(view, Shown::result);
}

void ApiStatusViewBase::showRetry()
{
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    AppButton::Options o;
    o.textType = AppTextEnum::titleMedium;
    o.textStyle = appTheme().textStyle(AppTextEnum::titleMedium).withColor(Qt::white);
    o.contentPadding = QMargins(16, 0, 16, 0);
    // The Retry button re-runs what the host gave it; without an action it is shown disabled
    // rather than as a button that does nothing.
    auto *retry = AppButton::filled(_onRetry, S::current().retry(), o);
    retry->setObjectName(QStringLiteral("retryButton"));
    retry->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // At least 120 px wide, wider if the label needs it.
    retry->setFixedWidth(std::max(120, retry->sizeHint().width()));
    l->addWidget(retry, 0, Qt::AlignCenter);
    replace(box, Shown::retry);
    _retry = retry;
}

} // namespace korvel
