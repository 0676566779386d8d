#pragma once

namespace korvel::runner {

// The whole runner: returns the process exit code.
int runnerMain(int argc, char **argv);

} // namespace korvel::runner
