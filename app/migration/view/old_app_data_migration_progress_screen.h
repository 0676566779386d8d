#pragma once
// The progress of the upload and its outcome, redrawn from the run's controller: the status
// picture, headline, bar and status line, the skipped and support lines, and Retry after a
// failure. The page cannot be left while the upload runs; a stalled upload ends in a failure, so
// there is always a way out.
#include <QWidget>
#include <memory>

#include "migration/controller/old_app_data_migration_progress_controller.h"

class QProgressBar;

namespace korvel {

class AppButton;
class AppProgressRing;
class AppText;
class SvgIcon;

class OldAppDataMigrationProgressScreen : public QWidget {
    Q_OBJECT
public:
    explicit OldAppDataMigrationProgressScreen(OldAppDataMigrationProgressController *controller,
                                               QWidget *parent = nullptr);
    // The page with its controller, which starts the upload.
    static QWidget *buildPage(const QVariantMap &parameters);

    // The frame's back action: refused with a notice while the upload runs.
    void onBack();

    OldAppDataMigrationProgressController *controller() const { return _controller; }
    AppText *headline() const { return _headline; }
    AppText *statusLine() const { return _status; }
    AppText *skippedLine() const { return _skipped; }
    AppText *supportLine() const { return _support; }
    AppButton *retryButton() const { return _retry; }
    QProgressBar *bar() const { return _bar; }

private:
    void redraw();

    OldAppDataMigrationProgressController *_controller;
    AppProgressRing *_spinner = nullptr;
    SvgIcon *_done = nullptr;
    SvgIcon *_failed = nullptr;
    AppText *_headline = nullptr;
    AppText *_status = nullptr;
    AppText *_skipped = nullptr;
    AppText *_support = nullptr;
    AppText *_hint = nullptr;
    AppButton *_retry = nullptr;
    QProgressBar *_bar = nullptr;
};

} // namespace korvel
