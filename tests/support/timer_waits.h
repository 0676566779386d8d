#pragma once
// Waiting past a component's own delay without sleeping a guessed time: a precise timer started
// now fires after every timer of the same or a shorter length that was started before it, and a
// zero-length one runs after every call already queued.
#include <QObject>
#include <QTest>
#include <QTimer>

namespace korvel::test {

// Returns once a timer of `ms`, started at this call, has fired (false on a stuck event loop).
// A test that checks that something did NOT happen after a component's delay of at most `ms`
// (started before this call) waits for this, then asserts.
inline bool waitPastDelay(int ms, int timeoutMs = 10000)
{
    QObject guard; // cancels the timer if the wait gives up
    bool due = false;
    QTimer::singleShot(ms, Qt::PreciseTimer, &guard, [&due] { due = true; });
    return QTest::qWaitFor([&due] { return due; }, ms + timeoutMs);
}

// Runs every call and deferred deletion queued so far.
inline bool flushQueued()
{
    return waitPastDelay(0);
}

} // namespace korvel::test
