#pragma once
// Greets the user in the workspace the account's team led to, and follows the sync that fills
// it: locked for at most 10 s while a full first sync runs, then Accept closes it.
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "workspace/workspace_entry_sync.h"
#include "workspace_model/workspace_model.h"

namespace korvel {

class AppButton;
class AppText;
class ModalRoute;
class WorkspaceWelcomeBadge;

class WorkspaceWelcomeBody : public QWidget {
    Q_OBJECT
public:
    WorkspaceWelcomeBody(std::optional<QString> summary, std::shared_ptr<EntrySyncRun> entrySync,
                         QWidget *parent = nullptr);

    static constexpr int lockMs = 10000;
    // How long a full first sync holds the sheet; tests shorten it.
    static void setLockMs(int ms);

    bool isSyncing() const;
    bool isFailed() const;
    bool isLocked() const;
    AppButton *button() const { return _button; }
    QString messageText() const;
    QString statusText() const;
    QString countsText() const;

private:
    void refresh();
    std::optional<QString> _summary;
    std::shared_ptr<EntrySyncRun> _run;
    QTimer _timer;
    bool _timedOut = false;
    WorkspaceWelcomeBadge *_badge;
    AppText *_message;
    AppText *_status;
    AppText *_counts;
    AppButton *_button;
};

class WorkspaceWelcomeSheet {
public:
    // Opens the sheet over context: taps outside never close it; going back (Escape) does once
    // the body is no longer locked.
    static ModalRoute *open(QWidget *context, std::optional<QString> summary, std::shared_ptr<EntrySyncRun> entrySync);
    // Waits for the interface restart to settle, then opens the sheet over the page in front and
    // completes when it closes; shows nothing when no page appears within about 6 s.
    static QCoro::Task<void> show(WorkspaceModel workspace);
};

} // namespace korvel
