#pragma once
// What home does once after its first frame: the update check (a prompt for an optional or forced
// update as soon as the answer arrives), then the what's-new sheet when the running version is
// not the one the user last saw; the version it showed is recorded under "appVersion".
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

namespace korvel {

class CheckUpdateController;

class HomeUpdateFlow {
public:
    // Runs the flow for the home page with its controller (owned by the page).
    static QCoro::Task<void> run(QPointer<QWidget> home, CheckUpdateController *controller);
    // Makes every new home screen run the flow after its first frame.
    static void install();
};

} // namespace korvel
