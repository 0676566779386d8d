#pragma once
// Workspace ids: "W-", the UTC epoch milliseconds in base 36, "-", a 40-bit random number in
// base 36 padded to 8 characters. The id is also the workspace's folder name.
#include <QString>
#include <QtGlobal>

namespace korvel {

class WorkspaceId {
public:
    // A fresh id from the current time and the system's secure random source.
    static QString generate();
    // The id for a given time and random number (only its low 40 bits are used).
    static QString fromParts(qint64 epochMs, quint64 random40);
    // The case-sensitive shape ^W-[0-9a-z]+-[0-9a-z]+$ on the whole name.
    static bool isValid(const QString &name);
    // Lower-case base 36 of a non-negative number.
    static QString toBase36(quint64 value);
};

} // namespace korvel
