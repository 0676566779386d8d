#include "runner_trace.h"

#include <QtGlobal>
#include <cstdio>

namespace korvel::runner {

bool traceEnabled()
{
    return !qEnvironmentVariableIsEmpty("KORVEL_RUNNER_TRACE");
}

void trace(const QString &line)
{
    if (!traceEnabled())
        return;
    std::fprintf(stdout, "korvel-runner: %s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace korvel::runner
