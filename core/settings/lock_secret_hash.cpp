/*
 * Turns lock entries into libsodium argon2id strings and checks entries against them, in blocking
 * forms and in coroutine forms that run the blocking ones on QtConcurrent's thread pool. Entry
 * bytes pass through SecretBytes, which zeroes them when it is destroyed.
 */
#include "settings/lock_secret_hash.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <sodium.h>

namespace korvel {

namespace {

bool sodiumReady()
{
    // sodium_init returns 0 or 1 on success and -1 on failure; the static runs it once and keeps
    // the answer.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// UTF-8 bytes of an entry, wiped when it goes.
struct SecretBytes {
    explicit SecretBytes(const QString &entry) : bytes(entry.toUtf8()) {}
    ~SecretBytes()
    {
        if (!bytes.isEmpty())
            sodium_memzero(bytes.data(), size_t(bytes.size()));
    }
    QByteArray bytes;
};

} // namespace

QString LockSecretHash::hash(const QString &entry)
{
    if (!sodiumReady())
        return {};
    SecretBytes secret(entry);
    // crypto_pwhash_STRBYTES holds the full NUL-terminated string, so fromLatin1 reads it up to
    // the terminator.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, secret.bytes.constData(), static_cast<unsigned long long>(secret.bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool LockSecretHash::isStoredForm(const QString &stored)
{
    // The length check leaves room for the terminator, matching what hash() can produce.
    return stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX)) && stored.size() < crypto_pwhash_STRBYTES;
}

bool LockSecretHash::matches(const QString &entry, const QString &stored)
{
    if (!sodiumReady() || !isStoredForm(stored))
        return false;
    SecretBytes secret(entry);
    const QByteArray str = stored.toLatin1();
    // crypto_pwhash_str_verify compares the digests in constant time.
    return crypto_pwhash_str_verify(str.constData(), secret.bytes.constData(),
                                    static_cast<unsigned long long>(secret.bytes.size())) == 0;
}

// The results are taken into locals before co_return: g++ 12 mishandles the temporaries of
// "co_return co_await" and frees a parameter twice.
QCoro::Task<QString> LockSecretHash::hashAsync(QString entry)
{
    QFuture<QString> future = QtConcurrent::run([entry]() { return hash(entry); });
    const QString result = co_await future;
    co_return result;
}

QCoro::Task<bool> LockSecretHash::matchesAsync(QString entry, QString stored)
{
    bool result = false;
    // Malformed or empty stored text returns false at once, without using the thread pool.
    if (isStoredForm(stored)) {
        QFuture<bool> future = QtConcurrent::run([entry, stored]() { return matches(entry, stored); });
        result = co_await future;
    }
    co_return result;
}

} // namespace korvel
