/*
 * Two confirmations that share one layout: a bold centred title, a centred message, and
 * delete/cancel buttons with the submit button in the theme's error colour. One dialog deletes a
 * single group by uuid, the other a list of groups. Submitting runs the controller's delete, shows
 * a toast for the outcome on the window, and closes the enclosing modal route if there is one. The
 * single dialog also runs its afterClose callback; the bulk dialog stays open when nothing could
 * be deleted.
 */
#include "cheque_group/cheque_group_list/view/delete_cheque_group_dialog.h"

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/submit_cancel_buttons.h"
#include "cheque_group/cheque_group_list/cheque_group_list_controller.h"
#include "generated/l10n.h"

#include <QPointer>
#include <QVBoxLayout>

namespace korvel {

namespace {

void buildBody(QWidget *self, const QString &title, const QString &message, SubmitCancelButtons *buttons)
{
    // The layout belongs to self. The buttons are added last, so they sit under the message.
    auto *col = new QVBoxLayout(self);
    col->setContentsMargins(20, 20, 20, 8);
    col->setSpacing(14);
    AppTextOptions to;
    to.type = AppTextEnum::titleMedium;
    to.style = appTheme().textStyle(AppTextEnum::titleMedium).withWeight(700);
    to.textAlign = Qt::AlignHCenter;
    auto *t = new AppText(title, to, self);
    t->setObjectName(QStringLiteral("title"));
    col->addWidget(t);
    AppTextOptions mo;
    mo.type = AppTextEnum::bodyMedium;
    mo.textAlign = Qt::AlignHCenter;
    auto *m = new AppText(message, mo, self);
    m->setObjectName(QStringLiteral("message"));
    col->addWidget(m);
    col->addWidget(buttons);
}

} // namespace

DeleteChequeGroupDialog::DeleteChequeGroupDialog(ChequeGroupListController *controller, QString groupId,
                                                 const QString &groupName, std::function<void()> afterClose,
                                                 QWidget *parent)
    : QWidget(parent), _controller(controller), _groupId(std::move(groupId)), _afterClose(std::move(afterClose))
{
    setObjectName(QStringLiteral("deleteChequeGroupDialog"));
    const S &s = S::current();
    SubmitCancelButtonsOptions o;
    o.submitColor = appTheme().colors().errorColor;
    _buttons = new SubmitCancelButtons(s.delete_(), [this] { submit(); }, o, this);
    buildBody(this, s.deleteChequeGroup(), s.deleteChequeGroupWarning(groupName), _buttons);
}

void DeleteChequeGroupDialog::submit()
{
    // The window is taken before the route closes, and the toasts attach to it.
    QPointer<QWidget> context = window();
    const bool ok = _controller->deleteGroup(_groupId);
    if (ok)
        KorvelToast::showSuccessToast(context, S::current().successfullyDeleted());
    else if (const FailureModel *f = _controller->deleteStatus().message())
        KorvelToast::showErrorToast(context, f->message());
    // The callback is copied to a local first, so it can still run if closing the route deletes
    // this widget.
    const auto after = _afterClose;
    if (ModalRoute *route = ModalRoute::of(this))
        route->close(ok);
    if (after)
        after();
}

DeleteManyGroupDialog::DeleteManyGroupDialog(ChequeGroupListController *controller, QStringList groupIds, QWidget *parent)
    : QWidget(parent), _controller(controller), _groupIds(std::move(groupIds))
{
    setObjectName(QStringLiteral("deleteManyGroupDialog"));
    const S &s = S::current();
    SubmitCancelButtonsOptions o;
    o.submitColor = appTheme().colors().errorColor;
    _buttons = new SubmitCancelButtons(s.delete_(), [this] { submit(); }, o, this);
    buildBody(this, s.deleteGroupWithCount(_groupIds.size()), s.sureToDeleteTheseChequeGroupWithCount(_groupIds.size()),
              _buttons);
}

void DeleteManyGroupDialog::submit()
{
    QPointer<QWidget> context = window();
    const S &s = S::current();
    // Selection mode ends at once; the groups to delete were taken when the dialog opened.
    _controller->closeSelectionMode();
    _controller->deleteMany(_groupIds);
    const auto &status = _controller->deleteManyStatus();
    // On an outright failure the message is optional, so the toast may show an empty text.
    if (status.isFailure()) {
        // Nothing was deleted: the dialog stays for another try.
        KorvelToast::showErrorToast(context, status.message() ? status.message()->message() : QString());
        return;
    }
    // A success that carries no report counts as an empty report, so it toasts as a full success.
    // With 5 ids and 2 failures, the warning reports 3 deleted and 2 failed.
    const DeleteManyReport report = status.valueOrNull().value_or(DeleteManyReport{});
    if (report.failed.isEmpty())
        KorvelToast::showSuccessToast(context, s.deletedSuccessfully());
    else
        KorvelToast::showWarningToast(context, s.groupsPartiallyDeleted(report.deleted.size(), report.failed.size()));
    if (ModalRoute *route = ModalRoute::of(this))
        route->close(true);
}

} // namespace korvel
