/*
 * Formats 16 bytes from libsodium's secure random source as a version-4 UUID, and reads the wall
 * clock in milliseconds.
 */
#include "media_store/uuid_utils.h"

#include <QDateTime>
#include <sodium.h>
#include <stdexcept>

namespace korvel {

QString UuidUtils::fromBytes(std::array<quint8, 16> bytes)
{
    // Sets the version and variant bits: byte 6 of 0xAB becomes 0x4B, and byte 8 of 0xFF becomes
    // 0xBF.
    bytes[6] = quint8((bytes[6] & 0x0F) | 0x40);
    bytes[8] = quint8((bytes[8] & 0x3F) | 0x80);
    static const char digits[] = "0123456789abcdef";
    QString text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i) {
        // Dashes go before bytes 4, 6, 8 and 10, giving the 8-4-4-4-12 layout.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += QLatin1Char('-');
        text += QLatin1Char(digits[bytes[i] >> 4]);
        text += QLatin1Char(digits[bytes[i] & 0x0F]);
    }
    return text;
}

QString UuidUtils::generate()
{
    // sodium_init returns a negative value only on failure, so calling it on every generate is
    // harmless.
    if (sodium_init() < 0)
        throw std::runtime_error("secure random source unavailable");
    std::array<quint8, 16> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    return fromBytes(bytes);
}

qint64 UtcTimestamp::nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace korvel
