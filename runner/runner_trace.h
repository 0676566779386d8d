#pragma once
// A line per notable runner step on standard output, only when KORVEL_RUNNER_TRACE is set: the
// process tests read it to see what the running instance did.
#include <QString>
#include <functional>

class QWidget;

namespace korvel::runner {

bool traceEnabled();
void trace(const QString &line);

// With tracing on: once the window is first exposed and its first frame is painted, the line
// "first frame <microseconds since the epoch>" (the start-up benchmark reads it). Nothing otherwise.
void traceFirstFrame(QWidget *window);

// Runs `then` once the window's first frame is painted, or after limitMs when the window has not
// been exposed by then (a window that is never shown), whichever comes first; once only.
void afterFirstFrame(QWidget *window, std::function<void()> then, int limitMs);

} // namespace korvel::runner
