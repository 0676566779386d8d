#pragma once
// The automatic backup check every framed page runs 2 s after it opens (all but the splash and
// the two lock screens): the backup handler decides whether a backup is due and makes it; the
// page that started it shows the outcome if it is still open.
#include <QCoro/QCoroTask>
#include <QWidget>

namespace korvel {

class AutomaticBackupCheck {
public:
    // Installs the check into the desktop frame (start-up).
    static void install();
    // One check on behalf of a page; the toasts go to the page while it exists.
    static QCoro::Task<void> run(QWidget *page);
};

} // namespace korvel
