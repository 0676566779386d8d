#pragma once
// "/developerPage": the hidden page for testing on a real installation (backend switch, backend
// and story addresses, crash-capture silent modes, sync and full sync with their report, the
// pending count, sample data, restart). MainSettingLogo opens the way in: ten quick taps.
#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QVBoxLayout;
class QTimer;

namespace korvel {

class AppText;
class DataSyncRepository;

class MainSettingLogo : public QWidget {
    Q_OBJECT
public:
    explicit MainSettingLogo(QWidget *parent = nullptr);
    // Counts a tap at that moment; the tenth within 1000 ms of each other turns developer mode on.
    void _handleTap(qint64 nowMs);
    int tapCount() const { return _count; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    int _count = 0;
    std::optional<qint64> _lastTap;
};

class DeveloperToolsScreen : public QWidget {
    Q_OBJECT
public:
    explicit DeveloperToolsScreen(std::shared_ptr<DataSyncRepository> repository = {}, QWidget *parent = nullptr);

    // Backend addresses typed here receive the account's requests: https only, http only for this
    // machine.
    static bool isAcceptableBaseUrl(const QString &url);
    // How the restart ends the process: by closing the main window, so the shutdown handler runs.
    static void setRestartAction(std::function<void()> action);
    static void restartApplication();

    QCoro::Task<void> _refreshPendingCount();
    QCoro::Task<void> _runSync(bool full);
    void _showRestartDialog();

    qint64 pendingCount() const { return _pendingCount; }
    QString status() const { return _status; }
    QString details() const { return _details; }
    QString pendingText() const;
    bool isBusy(const QString &key) const { return _busy.contains(key); }
    QLineEdit *korvelUrlField() const { return _korvelUrl; }
    QLineEdit *storyUrlField() const { return _storyUrl; }

    static QWidget *buildPage();

private:
    void rebuildStatus();
    void storeUrl(QLineEdit *field, bool korvel);

    std::shared_ptr<DataSyncRepository> _repository;
    QSet<QString> _busy;
    QString _status, _details;
    qint64 _pendingCount = -1;
    QLineEdit *_korvelUrl = nullptr;
    QLineEdit *_storyUrl = nullptr;
    AppText *_pendingLabel = nullptr;
    AppText *_statusLabel = nullptr;
    AppText *_detailsLabel = nullptr;
    QVBoxLayout *_actions = nullptr;
};

// Counts 5, 4, … 0 once a second, then restarts the application; it cannot be dismissed.
class CountdownDialog : public QWidget {
    Q_OBJECT
public:
    explicit CountdownDialog(int seconds = 5, QWidget *parent = nullptr);
    int currentSeconds() const { return _currentSeconds; }
    void _tick();

private:
    int _currentSeconds;
    AppText *_number = nullptr;
    QTimer *_timer = nullptr;
};

} // namespace korvel
