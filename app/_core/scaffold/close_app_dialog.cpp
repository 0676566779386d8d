/*
 * Builds the quit question: a centred, title-weight line of text above submit and cancel buttons,
 * with the submit button coloured red. show wraps a new dialog in an app dialog that cannot be
 * dismissed by clicking outside it. Submit passes the dialog's window to closeApplication, which
 * lifts the host's close prevention and closes the window after closeDelayMs.
 */
#include "_core/scaffold/close_app_dialog.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/submit_cancel_buttons.h"
#include "generated/l10n.h"
#include "platform/host_services.h"

namespace korvel {

CloseAppDialog::CloseAppDialog(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("closeAppDialog"));
    const S &s = S::current();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 24, 0, 0);
    layout->setSpacing(20);
    AppTextOptions o;
    o.type = AppTextEnum::titleMedium;
    o.textAlign = Qt::AlignHCenter;
    // Black in both looks, as the question is drawn on the dialog's own light surface in the
    // light look; the dark look keeps the role's colour so the text stays readable.
    TextStyle style = appTheme().textStyle(AppTextEnum::titleMedium).withWeight(600);
    if (appTheme().isLight())
        style = style.withColor(Qt::black);
    o.style = style;
    auto *question = new AppText(s.close_program(), o, this);
    question->setObjectName(QStringLiteral("closeQuestion"));
    layout->addWidget(question);
    SubmitCancelButtonsOptions bo;
    bo.submitColor = baseTheme().redSwatch.main;
    // A guarded pointer, so a submit that fires after the dialog is deleted does nothing.
    QPointer<CloseAppDialog> self(this);
    _buttons = new SubmitCancelButtons(s.close(), [self] {
        if (self)
            closeApplication(self->window());
    }, bo, this);
    layout->addWidget(_buttons);
}

void CloseAppDialog::show(QWidget *context)
{
    openAppDialog(new CloseAppDialog(), context, /*isDismissible=*/false);
}

void CloseAppDialog::closeApplication(QWidget *window)
{
    auto *host = platform::HostServices::current();
    // Cleared first, so the host does not hold back the close that follows.
    if (host)
        host->windowManager().setPreventClose(false);
    QPointer<QWidget> target(window);
    // A window destroyed during the delay is skipped; with a host, only the host's window manager
    // closes.
    QTimer::singleShot(closeDelayMs, [host, target] {
        if (host)
            host->windowManager().close();
        else if (target)
            target->close();
    });
}

} // namespace korvel
