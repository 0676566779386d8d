/*
 * Wires the account service into the application as a process-wide singleton. init creates the
 * store and service and installs hooks that copy published values into the singleton and emit its
 * signals. It also points the permission guard and the workspace sync at the singleton's getters.
 * Team changes go to the workspace manager, whose errors are logged, not propagated. release
 * undoes the wiring, and service() throws until init has created the service.
 */
#include "hollbex_payment/korvel_hollbex_payment.h"

#include <QDebug>
#include <stdexcept>

#include "account/permission_manager.h"
#include "global/korvel_global.h"
#include "hollbex_payment/payment_log.h"
#include "logger/zv_logger.h"
#include "workspace/workspace_manager.h"
#include "workspace/workspace_services.h"

namespace korvel {

namespace {
// A function-local static, so the presenter exists before any hook calls it and release can reset
// it to empty.
KorvelHollbexPayment::ErrorPresenter &presenter()
{
    static KorvelHollbexPayment::ErrorPresenter p;
    return p;
}
} // namespace

HollbexPaymentConfig KorvelHollbexPaymentEnvConfig::resolve()
{
    KorvelGlobal *g = KorvelGlobal::instance();
    HollbexPaymentConfig c;
    c.appKey = QStringLiteral("korvel");
    c.apiKey = KorvelGlobal::backendApiKeyFor(g->isUsingDevModeForApi());
    c.baseUrl = g->korvelBaseUrl();
    c.appSource = g->appSourceKey();
    c.language = [] { return KorvelGlobal::instance()->appLocale(); };
    return c;
}

KorvelHollbexPayment *KorvelHollbexPayment::instance()
{
    // Created once and never deleted, so the pointer stays valid for the life of the process.
    static KorvelHollbexPayment *facade = new KorvelHollbexPayment();
    return facade;
}

bool KorvelHollbexPayment::isStarted() { return instance()->_started; }

HollbexPaymentService &KorvelHollbexPayment::service()
{
    if (!instance()->_service)
        throw std::logic_error("KorvelHollbexPayment.service read before KorvelHollbexPayment.init()");
    return *instance()->_service;
}

void KorvelHollbexPayment::setErrorPresenter(ErrorPresenter p) { presenter() = std::move(p); }

HollbexPaymentHooks KorvelHollbexPayment::hooks()
{
    HollbexPaymentHooks h;
    // API log lines are forwarded only while the live log console is enabled, checked for each
    // line.
    h.onLog = [](const QString &line) {
        if (KorvelGlobal::instance()->isLiveLogConsoleEnabled())
            ZvLogger::logApi(QStringLiteral("[HollbexPayment] ") + line);
    };
    h.onServerError = [](const QString &text, std::optional<int> code) {
        ZvLogger::error(QStringLiteral("The payment server returned an error"), QStringLiteral("Payment"), std::nullopt, std::nullopt,
                        {{QStringLiteral("server status code"), code ? QString::number(*code) : QStringLiteral("null")},
                         {QStringLiteral("server message"), text}});
        // An empty presenter (before setErrorPresenter or after release) means the error is logged
        // but not shown.
        if (presenter())
            presenter()(text, code);
        if (ZvLogger::verbose())
            qDebug().noquote() << QStringLiteral("[HollbexPayment] ") + text + QStringLiteral(" (")
                                      + (code ? QString::number(*code) : QStringLiteral("null")) + QLatin1Char(')');
    };
    h.publishCurrentMember = [](const std::optional<CurrentMemberModel> &member) {
        KorvelHollbexPayment *f = instance();
        // Change is judged only on presence, userId, role, permissions and fullname; a difference
        // in any other field updates the stored value without emitting.
        const bool changed = f->_currentMember.has_value() != member.has_value()
                             || (member && (f->_currentMember->userId != member->userId || f->_currentMember->role != member->role
                                            || f->_currentMember->permissions != member->permissions
                                            || f->_currentMember->fullname != member->fullname));
        f->_currentMember = member;
        if (changed)
            emit f->currentMemberChanged();
    };
    // Emits on every call, even when the list is unchanged.
    h.publishTeamMembers = [](const QList<LicenseMemberModel> &members) {
        instance()->_teamMembers = members;
        emit instance()->teamMembersChanged();
    };
    h.publishAuthToken = [](const std::optional<QString> &token) {
        // Equal tokens, including both absent, emit nothing.
        if (instance()->_authToken == token)
            return;
        instance()->_authToken = token;
        emit instance()->authTokenChanged();
    };
    h.publishTeam = [](std::optional<LicenseTeamRecord> team) -> QCoro::Task<void> {
        // teamChanged is emitted before the workspace hand-off, so listeners get the signal while
        // the workspace may still hold the old team.
        emit instance()->teamChanged();
        co_await handTeamToWorkspace(std::move(team));
    };
    return h;
}

QCoro::Task<void> KorvelHollbexPayment::handTeamToWorkspace(std::optional<LicenseTeamRecord> team)
{
    WorkspaceManager *manager = WorkspaceManager::instanceOrNull();
    // Without a workspace manager, the team is not handed on and only a debug line is written.
    if (!manager) {
        qDebug().noquote() << QStringLiteral("[HollbexPayment] no workspace manager to hand the team to");
        co_return;
    }
    // Exceptions from the workspace are logged and swallowed, so this hook never fails sign-in,
    // refresh, restore or sign-out.
    try {
        co_await manager->onLicenseResolved(std::move(team));
    } catch (const std::exception &e) {
        PaymentLog::error(QStringLiteral("onLicenseResolved"), QStringLiteral("the workspace did not follow the team"),
                          PaymentLog::Details::cause(QString::fromUtf8(e.what())));
    }
}

QCoro::Task<void> KorvelHollbexPayment::init()
{
    KorvelHollbexPayment *f = instance();
    if (f->_started)
        co_return;
    // _started is set before the first await, so a call made while the store is being created also
    // returns at once.
    f->_started = true;
    std::shared_ptr<PreferencesPaymentStore> store = co_await PreferencesPaymentStore::create();
    f->_service = std::make_unique<HollbexPaymentService>(KorvelHollbexPaymentEnvConfig::resolve(), store, hooks());

    // The guard reads the member at each check; the sync reads the token and team at each run.
    PermissionManager::setCurrentMemberSource([] { return instance()->_currentMember; });
    // The factories read instance() at each call; an absent token or team reaches the sync as an
    // empty string.
    WorkspaceServices::serviceFactories().apiToken = [] { return instance()->apiToken().value_or(QString()); };
    WorkspaceServices::serviceFactories().teamId = [] {
        const auto team = instance()->team();
        return team ? team->id : QString();
    };
    // Restored last, after the factories are installed, so the hooks it fires reach a fully wired
    // facade.
    co_await f->_service->restoreSignedInState();
}

void KorvelHollbexPayment::refreshInBackground()
{
    if (!instance()->_service)
        return;
    // Started without being awaited; exceptions are logged inside the coroutine because no caller
    // would receive them.
    [](HollbexPaymentService *service) -> QCoro::Task<void> {
        try {
            co_await service->refreshAccount();
        } catch (const std::exception &e) {
            PaymentLog::error(QStringLiteral("refreshAccount"), QStringLiteral("the account refresh failed"),
                              PaymentLog::Details::cause(QString::fromUtf8(e.what())));
        }
    }(instance()->_service.get());
}

QCoro::Task<void> KorvelHollbexPayment::adoptMigratedAccount(QString teamId)
{
    const std::shared_ptr<PreferencesPaymentStore> store = co_await PreferencesPaymentStore::create();
    // hooks() builds a fresh hook set whose publishAuthToken writes into the singleton, so the
    // token reaches listeners through the same dedup.
    hooks().publishAuthToken(store->authToken());
    if (!teamId.trimmed().isEmpty()) {
        // The team is built from the id alone with no title. refreshInBackground later supplies
        // the server's record, but does nothing if init has not created the service.
        LicenseTeamRecord team{teamId.trimmed(), std::nullopt};
        co_await handTeamToWorkspace(std::move(team));
    }
    refreshInBackground();
}

void KorvelHollbexPayment::release()
{
    KorvelHollbexPayment *f = instance();
    // Values are cleared directly, so no change signals are emitted.
    f->_service.reset();
    f->_started = false;
    f->_currentMember.reset();
    f->_teamMembers.clear();
    f->_authToken.reset();
    PermissionManager::setCurrentMemberSource({});
    WorkspaceServices::serviceFactories().apiToken = {};
    WorkspaceServices::serviceFactories().teamId = {};
    presenter() = {};
}

std::optional<QString> KorvelHollbexPayment::apiToken() const
{
    // Returns the store's raw token, not the trimmed form the service's checks use.
    return _service ? _service->store().apiToken() : std::nullopt;
}

std::optional<AuthIdentityModel> KorvelHollbexPayment::authIdentity() const
{
    // Derived from the last published auth token, not read from the store.
    return AuthIdentityModel::fromAuthToken(_authToken);
}

std::optional<LicenseTeamRecord> KorvelHollbexPayment::team() const { return _service ? _service->team() : std::nullopt; }

bool KorvelHollbexPayment::isSignedIn() const { return _service && _service->isSignedIn(); }

} // namespace korvel
