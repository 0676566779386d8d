#pragma once
// A line per notable runner step on standard output, only when KORVEL_RUNNER_TRACE is set: the
// process tests read it to see what the running instance did.
#include <QString>

class QWidget;

namespace korvel::runner {

bool traceEnabled();
void trace(const QString &line);

// With tracing on: once the window is first exposed and its first frame is painted, the line
// "first frame <microseconds since the epoch>" (the start-up benchmark reads it). Nothing otherwise.
void traceFirstFrame(QWidget *window);

} // namespace korvel::runner
