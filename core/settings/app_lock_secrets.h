#pragma once
// The application lock's secrets and the guard on wrong entries.
//
// The secrets are the stored forms (LockSecretHash) of the text password ("pinCode",
// KorvelGlobal::pinCode) and of the four-digit PIN ("fourDigitPin", KorvelGlobal::fourDigitPassword);
// at most one is set. Every check of an entry goes through verify(), which limits guessing: after
// five wrong entries in a row each further try must wait, 30 s, then 60 s, 120 s and so on (at
// most a day); a right entry clears the count. The count and the time of the next allowed try
// are kept in the preferences beside the secrets (with the same development prefix), so a
// restart does not clear them.
#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

namespace korvel {

enum class LockSecretKind { password, pin };

struct LockCheckResult {
    enum class Outcome { accepted, refused, waiting };
    Outcome outcome = Outcome::refused;
    qint64 waitMs = 0; // with waiting: how long until the next try; with refused: the wait now due
    bool accepted() const { return outcome == Outcome::accepted; }
};

class LockAttempts {
public:
    using Clock = std::function<qint64()>; // epoch ms

    static constexpr int freeAttempts = 5;
    static constexpr qint64 firstWaitMs = 30'000;
    static constexpr qint64 longestWaitMs = 24LL * 3600 * 1000;

    // The wait after `failures` wrong entries in a row: none below five, then doubling from 30 s.
    static qint64 waitAfter(int failures);

    // The process-wide guard over the preferences; its clock can be replaced in tests.
    static LockAttempts &shared();
    void setClock(Clock clock) { _clock = std::move(clock); }
    qint64 now() const;

    int failedCount() const;
    // Milliseconds until an entry may be tried; 0 when it may be tried now.
    qint64 waitRemainingMs() const;
    void recordFailure();
    void recordSuccess();
    void reset() { recordSuccess(); }

private:
    qint64 retryAt() const;
    Clock _clock;
};

class AppLockSecrets {
public:
    static bool hasPassword();
    static bool hasPin();
    static bool hasAny() { return hasPassword() || hasPin(); }
    static QString storedForm(LockSecretKind kind);

    // Checks an entry against the stored secret of that kind, honouring the wait. An entry tried
    // while a wait runs is not compared and not counted.
    static QCoro::Task<LockCheckResult> verify(LockSecretKind kind, QString entry);

    // Stores a new secret of that kind and clears the wrong-entry count. A PIN that is not four
    // digits, or an empty password, is refused with false, as is a failed hash.
    static QCoro::Task<bool> save(LockSecretKind kind, QString entry);
    // Removes the secret of that kind and clears the wrong-entry count.
    static void remove(LockSecretKind kind);

    // Whether a text is a valid new secret of that kind.
    static bool isValidEntry(LockSecretKind kind, const QString &entry);
};

} // namespace korvel
