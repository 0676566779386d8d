/*
 * Builds the window's content: a page stack driven by an AppNavigator, which is also registered as
 * the process-wide root navigator, plus a loading widget and the transition and theme animations.
 * Locale and theme signals lead to rebuildPages, which collapses bursts of calls into one
 * navigator rebuild. Workspace switches show a welcome sheet in the background. An optional lock
 * layer covers the whole window, above the pages and below the loading widget.
 */
#include "my_app.h"

#include <QGuiApplication>
#include <QMetaEnum>
#include <QStackedWidget>
#include <QTimer>

#include "_core/handlers/catcher_handler.h"
#include "global/korvel_global.h"
#include "_core/routes/app_navigator.h"
#include "_zv_shared/themes/desktop_transition.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "workspace/workspace_manager.h"
#include "_core/workspace_screens/workspace_restart.h"
#include "_core/workspace_screens/workspace_welcome_sheet.h"
#include "logger/zv_logger.h"
#include "_zv_shared/widgets/loading_controller.h"

namespace korvel {

namespace {

// Any state outside the four cases falls through to "detached".
QString lifecycleName(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive: return QStringLiteral("resumed");
    case Qt::ApplicationInactive: return QStringLiteral("inactive");
    case Qt::ApplicationHidden: return QStringLiteral("hidden");
    case Qt::ApplicationSuspended: return QStringLiteral("paused");
    }
    return QStringLiteral("detached");
}

} // namespace

MyApp::MyApp(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("myApp"));
    _pages = new QStackedWidget(this);
    _navigator = new AppNavigator(_pages, RouteTable::router(), this);
    // Code that has no reference to this widget reads this static root; openNotificationsScreen,
    // for one, navigates through AppNavigator::root().
    AppNavigator::setRoot(_navigator);
    _loading = new LoadingWidget(this);
    DesktopTransition::attach(_pages);
    ThemeChangeAnimation::attach(this);
    applyDirection();

    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState state) {
            ZvLogger::event(QStringLiteral("lifecycle ") + lifecycleName(state), QStringLiteral("App"));
        });
    }
    // Everything is built again in the new language or look; queued so the catalogue and the
    // theme have taken the change first.
    auto *g = KorvelGlobal::instance();
    connect(g, &KorvelGlobal::appLocaleChanged, this, [this] {
        applyDirection();
        AppThemeModeManager::instance().apply();
        rebuildPages();
    }, Qt::QueuedConnection);
    connect(&AppThemeModeManager::instance(), &AppThemeModeManager::themeChanged, this, [this] { rebuildPages(); },
            Qt::QueuedConnection);

    // Without a workspace manager, neither the restart listener nor the welcome sheet is wired.
    if (auto *manager = WorkspaceManager::instanceOrNull()) {
        WorkspaceRestart::listen(*manager);
        connect(manager, &WorkspaceManager::workspaceSwitched, this, [](const WorkspaceModel &workspace) {
            CatcherHandler::runInBackground(WorkspaceWelcomeSheet::show(workspace), QStringLiteral("welcome sheet"));
        });
    }
}

MyApp::~MyApp()
{
    // Clears the root only if it is still this navigator, so a root set since then by another
    // instance is left in place.
    if (AppNavigator::root() == _navigator)
        AppNavigator::setRoot(nullptr);
}

void MyApp::start()
{
    _navigator->goNamed(RouteNames::splash);
}

void MyApp::applyDirection()
{
    setLayoutDirection(KorvelGlobal::instance()->isAppLocaleFarsi() ? Qt::RightToLeft : Qt::LeftToRight);
}

void MyApp::rebuildPages()
{
    // Any calls made before the zero-delay timer fires collapse into one rebuildAll; for example,
    // a locale change and a theme change handled in the same pass rebuild only once.
    if (_rebuildQueued)
        return;
    _rebuildQueued = true;
    QTimer::singleShot(0, this, [this] {
        _rebuildQueued = false;
        _navigator->rebuildAll();
    });
}

void MyApp::setLockLayer(QWidget *layer)
{
    // A different layer replaces the old one, which is deleted later. Passing the current layer
    // again keeps it, and nullptr removes and deletes it.
    if (_lockLayer && _lockLayer != layer)
        _lockLayer->deleteLater();
    _lockLayer = layer;
    if (layer) {
        layer->setParent(this);
        layer->setGeometry(rect());
        layer->show();
        layer->raise();
    }
    // The loading widget is raised after the lock layer so it stays on top of it.
    _loading->raise();
}

// Only the page stack and the lock layer are resized here to follow the window.
void MyApp::resizeEvent(QResizeEvent *)
{
    _pages->setGeometry(rect());
    if (_lockLayer)
        _lockLayer->setGeometry(rect());
}

} // namespace korvel
