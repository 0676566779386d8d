/*
 * Connects the account state held by KorvelHollbexPayment to the settings UI. Account errors
 * reported by the payment service become error toasts over whatever root view the given callback
 * returns at that moment. signedInLine picks a name for the signed-in user. confirmSignOut opens a
 * modal that signs out only when confirmed. The account row rebuilds its single menu item whenever
 * the token or the current member changes, so it switches between Sign in and Logout without
 * outside help.
 */
#include "settings/team/account_ui.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "_core/routes/app_navigator.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/modal_route.h"
#include "generated/l10n.h"
#include "hollbex_payment/korvel_hollbex_payment.h"
#include "settings/common/settings_menu_item.h"
#include "settings/team/team_routes.h"

namespace korvel {

void installAccountErrorToasts(std::function<QWidget *()> rootView)
{
    // rootView is called on each error rather than once; a null callback or a null result drops
    // the toast. An error code, when given, is passed on wrapped in a QVariant.
    KorvelHollbexPayment::setErrorPresenter([rootView](const QString &text, std::optional<int> code) {
        QWidget *root = rootView ? rootView() : nullptr;
        if (!root)
            return;
        KorvelToast::showErrorToast(root, text, code ? std::optional<QVariant>(*code) : std::nullopt);
    });
}

// Preference order: the current member's trimmed full name if not blank, then mobile, then email;
// if that gives nothing, the token identity's mobile, then email, then user id. E.g. a member
// whose full name is "  " and who has a mobile shows the mobile.
QString signedInLine()
{
    KorvelHollbexPayment *f = KorvelHollbexPayment::instance();
    if (!f->isSignedIn())
        return {};
    QString who;
    if (const auto &m = f->currentMember()) {
        if (m->fullname && !m->fullname->trimmed().isEmpty())
            who = m->fullname->trimmed();
        else if (m->mobile)
            who = *m->mobile;
        else if (m->email)
            who = *m->email;
    }
    // The token's claims are only shown, never trusted for anything.
    if (who.isEmpty())
        if (const auto id = f->authIdentity())
            who = id->mobile.value_or(id->email.value_or(id->userId));
    // When no name or contact is found, even while signed in, the result is empty rather than
    // "Signed in as " with nothing after it.
    return who.isEmpty() ? QString() : S::current().signedInAs(who);
}

void confirmSignOut(QWidget *context)
{
    const S &s = S::current();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("signOutConfirm"));
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(20, 20, 20, 20);
    v->setSpacing(16);
    AppTextOptions o;
    o.textAlign = Qt::AlignHCenter;
    v->addWidget(AppText::titleMedium(s.logout(), o));
    AppTextOptions bo;
    bo.textAlign = Qt::AlignHCenter;
    v->addWidget(AppText::bodyMedium(s.signOutConfirm(), bo));
    auto *h = new QHBoxLayout;
    h->setSpacing(12);
    // Each button finds its modal from the content widget when it is clicked. Cancel closes the
    // modal with no result; Logout closes it with true.
    auto *cancel = AppButton::outlined([content] {
        if (ModalRoute *r = ModalRoute::of(content))
            r->close();
    }, s.cancel());
    cancel->setObjectName(QStringLiteral("signOutCancel"));
    auto *confirm = AppButton::filled([content] {
        if (ModalRoute *r = ModalRoute::of(content))
            r->close(true);
        // The sign-out runs as a coroutine that is started here but not awaited, so the click
        // handler returns once it first suspends.
        [](QPointer<QWidget> ctx) -> QCoro::Task<void> {
            co_await KorvelHollbexPayment::service().signOut();
        }(content);
    }, s.logout());
    confirm->setObjectName(QStringLiteral("signOutConfirmButton"));
    h->addWidget(cancel, 1);
    h->addWidget(confirm, 1);
    v->addLayout(h);
    openAppDialog(content, context, true, 420);
}

namespace {
class AccountSettingsRow : public QWidget {
public:
    // The row holds one item; every account change calls build to replace it.
    AccountSettingsRow()
    {
        setObjectName(QStringLiteral("accountSettingsRow"));
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        build();
        connect(KorvelHollbexPayment::instance(), &KorvelHollbexPayment::authTokenChanged, this, [this] { build(); });
        connect(KorvelHollbexPayment::instance(), &KorvelHollbexPayment::currentMemberChanged, this, [this] { build(); });
    }

private:
    void build()
    {
        // The previous item is deleted at the next event-loop pass, so only the newly built item
        // stays in the layout.
        if (_item)
            _item->deleteLater();
        const S &s = S::current();
        // isStarted is checked first, so a payment service that has not started counts as signed
        // out.
        const bool signedIn = KorvelHollbexPayment::isStarted() && KorvelHollbexPayment::instance()->isSignedIn();
        SettingsMenuItemOptions o;
        o.value = signedIn ? signedInLine() : QString();
        // The tap handler holds a QPointer to the row, so a tap after the row is gone does
        // nothing. signedIn is captured when the item is built, which is why every account change
        // rebuilds it.
        QPointer<QWidget> self(this);
        _item = new SettingsMenuItem(QStringLiteral("Person"), signedIn ? s.logout() : s.signIn(), [self, signedIn] {
            if (!self)
                return;
            if (signedIn)
                confirmSignOut(self);
            else if (auto *nav = AppNavigator::root())
                nav->pushNamed(QString::fromLatin1(team_routes::signIn));
        }, o);
        _item->setObjectName(signedIn ? QStringLiteral("signOutRow") : QStringLiteral("signInRow"));
        layout()->addWidget(_item);
    }
    QPointer<QWidget> _item;
};
} // namespace

// Returns a new row with no parent; whoever adds it to a layout owns it.
QWidget *accountSettingsRow() { return new AccountSettingsRow(); }

} // namespace korvel
