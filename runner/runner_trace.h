#pragma once
// A line per notable runner step on standard output, only when KORVEL_RUNNER_TRACE is set: the
// process tests read it to see what the running instance did.
#include <QString>

namespace korvel::runner {

bool traceEnabled();
void trace(const QString &line);

} // namespace korvel::runner
