#pragma once
// "/sync": follows and starts the sync of the mounted workspace. The first tab shows the running
// run (phase, table, progress, live log), the last error with Retry, "Sync Now" and the run
// history; the second chooses the automatic-sync mode. The app bar's menu offers a full sync and
// clearing the history, each after a confirmation.
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include "sync/sync_controller.h"

class QTabBar;
class QStackedWidget;
class QVBoxLayout;

namespace korvel {

class AppButton;
class AppText;

// The running card's sync icon: one full turn a second for as long as it is shown; the
// animation goes with the icon.
class SpinningSyncIcon : public QWidget {
    Q_OBJECT
public:
    explicit SpinningSyncIcon(QColor color, QWidget *parent = nullptr);
    // The turn now, in degrees.
    qreal angle() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor _color;
    QVariantAnimation _turn;
};

class SyncScreen : public QWidget {
    Q_OBJECT
public:
    // Without a registered sync status service it shows why instead.
    explicit SyncScreen(QWidget *parent = nullptr);
    ~SyncScreen() override;

    SyncController *controller() const { return _vm; }
    AppButton *mainButton() const { return _mainButton; }
    QTabBar *tabs() const { return _tabs; }
    QString phaseLabel() const;
    QString tableLine() const;
    // The texts of the history list, top to bottom (day headers and tile titles).
    QStringList historyTexts() const { return _historyTexts; }

    void showMoreOptions();
    void confirmFullSync();
    void confirmClearHistory();
    void selectTab(int index);

    static QWidget *buildPage();

private:
    void rebuildManual();
    void rebuildModes();
    QWidget *runningCard();
    QWidget *idleCard();
    QWidget *errorBlock();
    QWidget *historyList();
    QWidget *autoSyncTab();

    SyncController *_vm = nullptr;
    QTabBar *_tabs = nullptr;
    QStackedWidget *_pages = nullptr;
    QWidget *_manual = nullptr;
    QWidget *_modes = nullptr;
    AppButton *_mainButton = nullptr;
    QStringList _historyTexts;
};

// The copyable, scrolling, left-to-right log box of the running card and the history tiles.
QWidget *makeSyncLogView(const QString &text, QWidget *parent = nullptr);

} // namespace korvel
