#include "sync/sync_device_state.h"
#include "sync/sync_services.h"
#include "main_sequence.h"

#include "backup/backup_handler.h"
#include "settings/backup/automatic_backup_check.h"
#include "database/app_database.h"
#include "http/app_http_client.h"
#include "report/print_setting_repository.h"
#include "report/report_builder_kit.h"

#include "_core/permissions/permission_guard.h"
#include "account/permission_manager.h"
#include "hollbex_payment/korvel_hollbex_payment.h"
#include "settings/team/account_ui.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>
#include <QCoro/QCoroSignal>
#include <QMainWindow>
#include <QPointer>
#include <QSysInfo>
#include <QCoro/QCoroTask>
#include <exception>

#include "_core/handlers/app_link_handler.h"
#include "_core/handlers/catcher_handler.h"
#include "_core/handlers/channel_device_state.h"
#include "_core/handlers/hot_key_handler.h"
#include "print/print_entry.h"
#include "global/korvel_global.h"
#include "workspace/workspace_services.h"
#include "preferences/korvel_preference.h"
#include "_core/routes/app_navigator.h"
#include "my_app.h"
#include "splash/splash_screen.h"
#include "sample_data/sample_data_handler.h"
#include "settings/lock/pin_auth_manager.h"
#include "_core/workspace_screens/workspace_restart.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/themes/theme_binding.h"
#include "workspace/workspace_manager.h"
#include "database/operation_log_writer.h"
#include "_zv_shared/core/desktop_config_handler.h"
#include "logger/zv_logger.h"
#include "_zv_shared/widgets/kit_environment.h"
#include "_core/app_language.h"
#include "_core/scaffold/desktop_side_bar.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "generated/l10n.h"
#include "in_app_story/in_app_story.h"
#include "in_app_story/in_app_story_vm.h"
#include "notifications/notification_handlers.h"
#include "update_checker/home_update_flow.h"
#include "home/home_screen.h"
#include "utils/freed_memory.h"
#include "platform/host_services.h"

namespace korvel {

namespace {

QPointer<MyApp> s_rootView;
bool s_finished = false;
QString s_stoppedAt;

// Start-up's debug output is never shown: what must survive goes to the file logger.
void discardDebugOutput(QtMsgType, const QMessageLogContext &, const QString &) {}

QCoro::Task<void> runGuardedInBackground(StartupStep step)
{
    try {
        co_await step.run();
    } catch (...) {
        ZvLogger::warning(QStringLiteral("start-up step failed: ") + step.name, QStringLiteral("App"),
                          CatcherHandler::errorText(std::current_exception()));
    }
}

QCoro::Task<void> sync(std::function<void()> fn)
{
    fn();
    co_return;
}

// Turns the first expose of a window into a signal, sent on the loop's next turn: the expose
// itself paints the window's widgets before then.
class FirstFrameWatch : public QObject {
    Q_OBJECT
public:
    explicit FirstFrameWatch(QWindow *window) : _window(window) { window->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == _window && event->type() == QEvent::Expose && _window->isExposed() && !_seen) {
            _seen = true;
            QTimer::singleShot(0, this, &FirstFrameWatch::painted);
        }
        return false;
    }

signals:
    void painted();

private:
    QWindow *_window;
    bool _seen = false;
};

// How long after home appears the memory the start freed goes back to the system: by then the
// splash and the pages built on the way are deleted and home's first page has loaded and painted.
constexpr int kReleaseFreedMemoryAfterHomeMs = 500;

// How long the steps after the root view wait for the window's first frame at most.
constexpr int kFirstFrameWaitMs = 1000;

} // namespace

static QCoro::Task<void> runRecorded(platform::HostServices *host)
{
    const QString stoppedAt = co_await MainSequence::run(MainSequence::steps(host));
    s_stoppedAt = stoppedAt;
    s_finished = true;
    // A start-up that stopped before the root view leaves nothing to show.
    if (!stoppedAt.isEmpty() && !s_rootView)
        QCoreApplication::exit(1);
}

MyApp *MainSequence::rootView()
{
    return s_rootView;
}

void MainSequence::initParameters()
{
    KorvelGlobal *g = KorvelGlobal::instance();
    // Printing asks the signed-in member's permission over the main window; before the root view
    // exists there is nobody to ask and the print goes on.
    PrintEntry::setPrintPermissionCheck([] {
        QWidget *context = s_rootView;
        return !context || PermissionGuard::checkOrPrompt(context, QLatin1String(permission_keys::printButtonWebview));
    });
    g->reloadFromPreferences();
    bindThemeToGlobalState(*g);
    AppThemeModeManager::instance().init();
    // Read now so the splash finds them loaded.
    g->isUsingDevModeForApi();
    g->fourDigitPassword();
    g->pinCode();
}

QString MainSequence::webViewDiagnosticsLine()
{
    // The preview's web view is Qt WebEngine from the system; there is no fixed runtime folder to report.
    const QString runtime = QStringLiteral("null (runtime not found)");
    const QByteArray env = qgetenv("WEBVIEW2_USER_DATA_FOLDER");
    const QString folder = env.isNull() ? QStringLiteral("null") : QString::fromLocal8Bit(env);
    return QStringLiteral("WebView2 diagnostics: runtime=") + runtime + QStringLiteral(" userDataFolderEnv=") + folder +
           QStringLiteral(" exe=") + QCoreApplication::applicationFilePath() + QStringLiteral(" os=") +
           QSysInfo::prettyProductName();
}

QList<StartupStep> MainSequence::steps(platform::HostServices *host)
{
    QList<StartupStep> s;
    s.append({QStringLiteral("debugPrint"), [] { return sync([] { qInstallMessageHandler(discardDebugOutput); }); }});
    s.append({QStringLiteral("preferences"), [] {
                  return sync([] {
                      const Result<void> prefs = KorvelPreference::initSP();
                      if (prefs.isFailure())
                          throw std::runtime_error(prefs.failure().message().toStdString());
                  });
              }});
    s.append({QStringLiteral("workspace"), []() -> QCoro::Task<void> {
                  // The global state registers and drops its workspace services at every mount.
                  WorkspaceServices::installWorkspaceHooks();
                  SyncServices::install();
                  co_await WorkspaceManager::bootstrapApp();
              }});
    s.append({QStringLiteral("globalState"), [host]() -> QCoro::Task<void> {
                  // The report facility is registered here; its templates and server start once the
                  // first frame is on screen (step "reportFacility").
                  ReportBuilderKit::shared();
                  // The story feed lives for the whole process; init starts its first load.
                  if (host && !KorvelGlobal::instance()->inAppStoryVM())
                      KorvelGlobal::instance()->setStoryFeed(InAppStoryVM::createShared());
                  co_await KorvelGlobal::instance()->init();
              }});
    s.append({QStringLiteral("parameters"), [] {
                  return sync([] {
                      initParameters();
                      AppLanguage::followAppLocale();
                  });
              }});
    s.append({QStringLiteral("catcher"), [] { return sync([] { CatcherHandler::init(); }); }});
    if (host) {
        s.append({QStringLiteral("window"), [host]() -> QCoro::Task<void> {
                      host->mainWindow()->setWindowTitle(QStringLiteral("Korvel"));
                      co_await DesktopConfigHandler::configInitialDesktopWindowSize(*host);
                  }});
    }
    s.append({QStringLiteral("hotKeys"), [] { return sync([] { HotKeyHandler::instance().readHotKeyJson(); }); },
              /*awaited=*/false, /*guarded=*/true});
    s.append({QStringLiteral("sampleData"), []() -> QCoro::Task<void> {
                  // First run of a personal workspace: the sample groups, before any page shows.
                  if (WorkspaceManager *manager = WorkspaceManager::instanceOrNull())
                      co_await SampleDataHandler::seedIfNeeded(manager->current());
              }});
    s.append({QStringLiteral("printConfig"), []() -> QCoro::Task<void> {
                  // Every workspace gets its print configuration once; a failure only waits for
                  // the next start or the print settings page.
                  if (AppDatabase::isMounted())
                      (void)PrintConfigHandler().getConfig();
                  co_return;
              },
              /*awaited=*/false, /*guarded=*/true});
    s.append({QStringLiteral("appSource"), [] { return sync([] { KorvelGlobal::instance()->setAppSource(); }); }});
    // Push messaging and local notifications: a failure of the push part (no push provider runs
    // on this desktop) is only written to the debug output; local notifications start regardless.
    s.append({QStringLiteral("notifications"), [] { return startPushAndLocalNotifications(); },
              /*awaited=*/true, /*guarded=*/true});
    s.append({QStringLiteral("backupHandler"), []() -> QCoro::Task<void> {
                  co_await BackupHandler::instance().initialize();
                  AutomaticBackupCheck::install();
              }});
    s.append({QStringLiteral("rootView"), [host] {
                  return sync([host] {
                      // The log's context files are written meanwhile, while the first frame is
                      // made: the first log line (the window's activation) finds them written.
                      ZvLogger::prepareContextFiles();
                      // So are the splash's pictures.
                      if (host)
                          SplashScreen::prepareArtwork(host->mainWindow()->devicePixelRatioF());
                      CatcherHandler::installErrorHooks(host);
                      KitEnvironment::setBuildGuard(&CatcherHandler::buildOrErrorView);
                      KitEnvironment::setNavigator(
                          [](QWidget *) { return AppNavigator::root() && AppNavigator::root()->canPop(); },
                          [](QWidget *) {
                              if (auto *nav = AppNavigator::root())
                                  nav->pop();
                          });
                      if (!host)
                          return;
                      WorkspaceRestart::setSampleDataSeeder(
                          [](std::optional<WorkspaceModel> workspace) -> QCoro::Task<void> {
                              co_await SampleDataHandler::seedIfNeeded(std::move(workspace));
                          });
                      HomeUpdateFlow::install();
                      // What the start freed (the splash, the pages built and dropped on the way)
                      // goes back to the system once home is up, instead of staying resident.
                      HomeScreen::addAfterFirstFrame([](HomeScreen *home) {
                          QTimer::singleShot(kReleaseFreedMemoryAfterHomeMs, home, [] { FreedMemory::returnToSystem(); });
                      });
                      if (auto feed = std::dynamic_pointer_cast<InAppStoryVM>(KorvelGlobal::instance()->inAppStoryVM())) {
                          QPointer<InAppStoryVM> service = feed.get();
                          DesktopSideBar::setStoryRingBuilder([service](QWidget *parent) -> QWidget * {
                              if (!service)
                                  return nullptr;
                              return new InAppStory(service, 60, QStringLiteral("assets/images/Logo.svg"),
                                                    [](QWidget *context) {
                                                        KorvelToast::showErrorToast(context, S::current().noStory());
                                                    },
                                                    parent);
                          });
                      }
                      QMainWindow *window = host->mainWindow();
                      auto *root = new MyApp(window);
                      new PinAuthManager(root);
                      window->setCentralWidget(root);
                      applyThemeToWindow(window);
                      s_rootView = root;
                      root->start();
                  });
              }});
    if (host) {
        // The splash is on screen before the remaining steps run: they run while it shows.
        s.append({QStringLiteral("firstFrame"), [host]() -> QCoro::Task<void> {
                      co_await MainSequence::firstFrame(host->mainWindow(), kFirstFrameWaitMs);
                  }});
    }
    // The report templates and the local report server, in that order, while the splash shows:
    // the first window does not wait for them, and a render asked before they are up waits.
    s.append({QStringLiteral("reportFacility"), [] { return KorvelGlobal::instance()->startReportFacility(); },
              /*awaited=*/false, /*guarded=*/true});
    s.append({QStringLiteral("appInfo"), [] {
                  return sync([] {
                      // The log's retention once the first frame is on screen, then "Start App".
                      ZvLogger::initLogger();
                      ZvLogger::log(webViewDiagnosticsLine());
                      ZvLogger::event(QStringLiteral("Start App"), QStringLiteral("App"));
                  });
              }});
    // The account after the root view: the signed-in state of the last run is restored without
    // network (the team workspace stays), then the member and team are refreshed in the background.
    s.append({QStringLiteral("account"), []() -> QCoro::Task<void> {
                  installAccountErrorToasts([]() -> QWidget * { return MainSequence::rootView(); });
                  co_await KorvelHollbexPayment::init();
                  KorvelHollbexPayment::refreshInBackground();
              },
              /*awaited=*/true, /*guarded=*/true});
    if (host)
        s.append({QStringLiteral("appLinks"), [] { return sync([] { AppLinkHandler::instance().start(); }); }});
    return s;
}

QCoro::Task<void> MainSequence::firstFrame(QWidget *window, int timeoutMs)
{
    QWindow *handle = window ? window->windowHandle() : nullptr;
    if (!handle || handle->isExposed())
        co_return;
    FirstFrameWatch watch(handle);
    co_await qCoro(&watch, &FirstFrameWatch::painted, std::chrono::milliseconds(timeoutMs));
}

QCoro::Task<QString> MainSequence::run(QList<StartupStep> steps, std::function<void(const QString &)> onStep)
{
    for (const StartupStep &step : steps) {
        if (onStep)
            onStep(step.name);
        if (!step.awaited) {
            // Left running; it reports its own failure.
            QCoro::connect(runGuardedInBackground(step), QCoreApplication::instance(), [] {});
            continue;
        }
        std::exception_ptr failure;
        try {
            co_await step.run();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure)
            continue;
        const QString text = CatcherHandler::errorText(failure);
        if (step.guarded) {
            ZvLogger::warning(QStringLiteral("start-up step failed: ") + step.name, QStringLiteral("App"), text);
            continue;
        }
        ZvLogger::error(QStringLiteral("start-up stopped at step ") + step.name, QStringLiteral("App"), text);
        co_return step.name;
    }
    co_return QString();
}

void MainSequence::shutdown()
{
    // The window's last size, also when it was resized just before closing.
    if (platform::HostServices *host = platform::HostServices::current())
        DesktopConfigHandler::rememberWindowSize(host->mainWindow());
    try {
        OperationLogWriter::instance().flush();
    } catch (...) {
        ZvLogger::warning(QStringLiteral("operation log flush failed at exit"), QStringLiteral("App"),
                          CatcherHandler::errorText(std::current_exception()));
    }
    try {
        WorkspaceManager::release();
    } catch (...) {
        ZvLogger::warning(QStringLiteral("workspace unmount failed at exit"), QStringLiteral("App"),
                          CatcherHandler::errorText(std::current_exception()));
    }
    OperationLogWriter::instance().dispose();
    ZvLogger::event(QStringLiteral("Close App"), QStringLiteral("App"));
}

int MainSequence::start(platform::HostServices *host)
{
    // Services created later reach the platform channels through the recorded host.
    platform::HostServices::setCurrent(host);
    if (host) {
        host->setShutdownHandler([] { shutdown(); });
        // The automatic sync's network and battery gates read the host's channels, and so does the
        // HTTP client's connectivity test (which thus needs no network information backend).
        auto device = std::make_shared<ChannelDeviceState>(host->connectivity(), host->battery());
        SyncDeviceState::install(device);
        AppHttpClient::setConnectivityCheck([device] { return device->connectionReachesInternet(); });
    }
    QCoro::connect(runRecorded(host), QCoreApplication::instance(), [] {});
    // The steps up to the first wait run before this returns: a failure there ends the program.
    if (s_finished && !s_stoppedAt.isEmpty())
        return 1;
    return 0;
}

} // namespace korvel

#include "main_sequence.moc"
