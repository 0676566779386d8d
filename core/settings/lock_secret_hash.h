#pragma once
// The stored form of the lock password and of the four-digit PIN: an argon2id string (libsodium's
// crypto_pwhash_str), which carries its own fresh 16-byte salt and cost settings, so two saves of
// the same entry differ. The entry itself is never kept: its bytes are wiped after hashing.
//
// Hashing is deliberately slow; the asynchronous forms run it on the thread pool and are awaited,
// so the window stays responsive.
#include <QCoro/QCoroTask>
#include <QString>

namespace korvel {

class LockSecretHash {
public:
    // The stored text for an entry; empty only when the hash could not be made (out of memory).
    static QString hash(const QString &entry);
    // Whether an entry matches a stored text, compared in constant time. An empty or malformed
    // stored text never matches.
    static bool matches(const QString &entry, const QString &stored);

    static QCoro::Task<QString> hashAsync(QString entry);
    static QCoro::Task<bool> matchesAsync(QString entry, QString stored);

    // Whether a text has the stored form this class makes.
    static bool isStoredForm(const QString &stored);
};

} // namespace korvel
