#pragma once
// Random version-4 UUIDs from the secure random source, and the current UTC time.
#include <QString>
#include <QtGlobal>
#include <array>

namespace korvel {

class UuidUtils {
public:
    // 8-4-4-4-12 lower-case hex digits. Throws std::runtime_error when the secure source cannot
    // be initialised; there is no weaker fallback.
    static QString generate();
    // The text form of 16 bytes after setting the version and variant bits.
    static QString fromBytes(std::array<quint8, 16> bytes);
};

class UtcTimestamp {
public:
    // Milliseconds since the Unix epoch, rounded down.
    static qint64 nowMs();
};

} // namespace korvel
