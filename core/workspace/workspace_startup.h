#pragma once
// The start sequence's workspace steps: mount the start workspace before anything touches the
// database, then seed a personal workspace on its first run.
#include <QString>

namespace korvel {

class WorkspaceStartup {
public:
    // Bootstraps the workspace manager and waits for it on a nested event loop (the runner's
    // loop is not running yet). Returns the error text, or "" once the start workspace is
    // mounted.
    static QString bootstrapNow();
    // Schedules the seeding of the mounted workspace when it is a personal one that was never
    // seeded; it runs on the event loop once the start-up has returned.
    static void scheduleSampleData();
};

} // namespace korvel
