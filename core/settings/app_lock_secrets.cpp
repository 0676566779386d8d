/*
 * Keeps the lock's secrets in the KorvelGlobal settings and guards checks of them with a persisted
 * wrong-entry count. verify() asks LockAttempts for any remaining wait, compares on the thread
 * pool through LockSecretHash, then records success or failure. save() and remove() change a
 * secret and always clear the count. LockAttempts reads and writes its count and retry time only
 * through KorvelGlobal, holding nothing itself but an optional test clock.
 */
#include "settings/app_lock_secrets.h"

#include <QDateTime>

#include "global/korvel_global.h"
#include "settings/lock_secret_hash.h"

namespace korvel {

qint64 LockAttempts::waitAfter(int failures)
{
    if (failures < freeAttempts)
        return 0;
    qint64 wait = firstWaitMs;
    // Doubles once per failure beyond the free ones, stopping once the cap is reached so large
    // counts cannot overflow: 5 failures give 30 000 ms, 6 give 60 000, 7 give 120 000.
    for (int i = freeAttempts; i < failures && wait < longestWaitMs; ++i)
        wait *= 2;
    return std::min(wait, longestWaitMs);
}

LockAttempts &LockAttempts::shared()
{
    static LockAttempts attempts;
    return attempts;
}

qint64 LockAttempts::now() const
{
    return _clock ? _clock() : QDateTime::currentMSecsSinceEpoch();
}

int LockAttempts::failedCount() const
{
    const qint64 n = KorvelGlobal::lockFailedAttempts();
    // A stored count outside 0..1000 is pulled into range, so a negative stored value never yields
    // a negative count.
    return int(std::clamp<qint64>(n, 0, 1000));
}

qint64 LockAttempts::retryAt() const
{
    return KorvelGlobal::lockRetryAt();
}

qint64 LockAttempts::waitRemainingMs() const
{
    const qint64 wait = waitAfter(failedCount());
    if (wait == 0)
        return 0;
    // A clock set back must not stretch the wait beyond its own length.
    const qint64 remaining = retryAt() - now();
    // Example: retryAt 30 000 ms ahead with the clock moved back an hour gives remaining 3 630
    // 000, clamped to 30 000; a retryAt already past gives 0.
    return std::clamp<qint64>(remaining, 0, wait);
}

void LockAttempts::recordFailure()
{
    const int failures = failedCount() + 1;
    // The retry time is stamped from the new count's wait; below five failures that wait is 0, so
    // retryAt is just now.
    KorvelGlobal::setLockAttempts(failures, now() + waitAfter(failures));
}

void LockAttempts::recordSuccess()
{
    KorvelGlobal::setLockAttempts(0, 0);
}

bool AppLockSecrets::hasPassword()
{
    return !KorvelGlobal::instance()->pinCode().isEmpty();
}

bool AppLockSecrets::hasPin()
{
    return !KorvelGlobal::instance()->fourDigitPassword().isEmpty();
}

QString AppLockSecrets::storedForm(LockSecretKind kind)
{
    return kind == LockSecretKind::password ? KorvelGlobal::instance()->pinCode()
                                            : KorvelGlobal::instance()->fourDigitPassword();
}

bool AppLockSecrets::isValidEntry(LockSecretKind kind, const QString &entry)
{
    if (kind == LockSecretKind::password)
        return !entry.isEmpty();
    if (entry.size() != 4)
        return false;
    // Compared by code point, so only ASCII 0 to 9 pass and digits of other scripts are refused.
    for (QChar c : entry)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QCoro::Task<LockCheckResult> AppLockSecrets::verify(LockSecretKind kind, QString entry)
{
    LockAttempts &attempts = LockAttempts::shared();
    if (const qint64 wait = attempts.waitRemainingMs(); wait > 0)
        co_return LockCheckResult{LockCheckResult::Outcome::waiting, wait};
    const QString stored = storedForm(kind);
    // With no secret of that kind set, the stored text is empty, matchesAsync returns false, and
    // the try counts as a failure.
    const bool ok = co_await LockSecretHash::matchesAsync(std::move(entry), stored);
    if (ok) {
        attempts.recordSuccess();
        co_return LockCheckResult{LockCheckResult::Outcome::accepted, 0};
    }
    attempts.recordFailure();
    // Read after recording, so the fifth failure in a row already reports the 30 000 ms wait.
    co_return LockCheckResult{LockCheckResult::Outcome::refused, attempts.waitRemainingMs()};
}

QCoro::Task<bool> AppLockSecrets::save(LockSecretKind kind, QString entry)
{
    if (!isValidEntry(kind, entry))
        co_return false;
    const QString stored = co_await LockSecretHash::hashAsync(std::move(entry));
    if (stored.isEmpty())
        co_return false;
    KorvelGlobal *g = KorvelGlobal::instance();
    if (kind == LockSecretKind::password) {
        g->setPinCode(stored);
    } else {
        g->setFourDigitPassword(stored);
        g->setIsPinActive(true);
    }
    LockAttempts::shared().recordSuccess();
    co_return true;
}

void AppLockSecrets::remove(LockSecretKind kind)
{
    KorvelGlobal *g = KorvelGlobal::instance();
    if (kind == LockSecretKind::password)
        g->setPinCode(QString());
    else
        g->setFourDigitPassword(QString());
    g->setIsPinActive(false);
    LockAttempts::shared().recordSuccess();
}

} // namespace korvel
