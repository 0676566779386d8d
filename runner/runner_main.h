#pragma once

namespace korvel::runner {

// The whole runner. Ends the process itself once the event loop is over (no global destruction
// after the app module has shut down); answers the exit code only on the early paths.
int runnerMain(int argc, char **argv);

} // namespace korvel::runner
