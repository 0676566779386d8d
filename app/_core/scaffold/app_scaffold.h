#pragma once
// The desktop frame every screen builds around its content: the title bar across the top, the
// side bar at the start side, the page (its app bar and its width-capped body), and the footer
// with the version, today's date, the last sync and the last backup. It also decides how a page
// is left: back requests and the Escape key, the question before the side bar replaces a page
// with unsaved input, and the removal of the page's controller when the page goes.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "global/korvel_global.h"
#include "_zv_shared/widgets/rx_value.h"

class QTimer;

namespace korvel {

class AppText;
class DesktopSideBar;
class DesktopTitleBar;
class SyncStatusService;

struct AppScaffoldOptions {
    QWidget *appBar = nullptr;
    QWidget *floatingActionButton = nullptr;
    bool desktopFrame = true;
    bool showSideBar = true;
    bool showTitleBarTools = true;
    bool showSearch = true;
    // The page's search text, handed to the title bar's search box. None: a body that owns an
    // RxValue<QString> named "searchController" (a list page) gives its own.
    RxValue<QString> *searchController = nullptr;
    bool limitBodyWidth = true;
    bool showFooter = true;
    bool confirmClosePage = false;
    bool handleEscape = true;
    std::function<void()> onBack;
    bool checkLastBackup = true;
};

class AppScaffold : public QWidget {
    Q_OBJECT
public:
    using Options = AppScaffoldOptions;
    AppScaffold(QWidget *body, Options options = {}, QWidget *parent = nullptr);
    ~AppScaffold() override;

    const Options &options() const { return _options; }
    QWidget *body() const { return _body; }
    DesktopTitleBar *titleBar() const { return _titleBar; }
    DesktopSideBar *sideBar() const { return _sideBar; }
    QWidget *footer() const { return _footer; }

    // A page picked in the side bar: pops every page above home and shows that home page, after
    // the close-page question when the page asks for it.
    void selectPage(int index);
    // A back request (an app bar's back arrow): onBack when given, else pop when possible.
    void requestBack();

    static constexpr int escapeDelayMs = 50;
    static constexpr int backupCheckDelayMs = 2000;
    // The automatic backup check the backup subsystem installs; each framed page that asks for it
    // runs it once, 2 s after it is first shown.
    static void setBackupCheck(std::function<void(QWidget *page)> check);

    // ---- footer texts ----
    // The age of a backup as the footer words it.
    static QString backupAgePhrase(qint64 nowMs, qint64 backupMs);
    // Whole days from now to the backup, counted toward zero (negative for a past backup).
    static qint64 backupDayDifference(qint64 nowMs, qint64 backupMs);
    // "آخرین همگامسازی : " followed by "انجام نشده" or the date and time of the last sync.
    static QString lastSyncText(qint64 lastSyncMs, const QString &language);

protected:
    void keyPressEvent(QKeyEvent *) override;
    void showEvent(QShowEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    QWidget *buildFooter();
    void rebuildFooterBackup();
    void rebuildFooterSync();
    void onEscape();

    QWidget *_body;
    Options _options;
    DesktopTitleBar *_titleBar = nullptr;
    DesktopSideBar *_sideBar = nullptr;
    QWidget *_footer = nullptr;
    QWidget *_backupBox = nullptr;
    QWidget *_syncBox = nullptr;
    QPointer<SyncStatusService> _syncService;
    bool _shownOnce = false;
};

} // namespace korvel
