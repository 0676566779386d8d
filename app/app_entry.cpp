// The app module's entry point, called by the runner once the application object exists.
#include "main_sequence.h"
#include "platform/host_services.h"

extern "C" Q_DECL_EXPORT int korvel_app_entry(korvel::platform::HostServices *host)
{
    // Preferences, logger, workspace mount, global state, crash capture, window, hot keys, sample
    // data, the root view and the app links, in their order (main_sequence.cpp). Returns 1 when
    // start-up stopped before anything could be shown.
    return korvel::MainSequence::start(host);
}
