#pragma once
// Turns a backup of the older app into its separate files: the database, the pictures archive and
// the settings file. A backup that is not a zip archive is the database itself. The archive comes
// from outside: entries are unpacked under fixed names into the migration's private folder, each
// with a size limit checked while inflating (never trusting the sizes the archive declares).
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace korvel {

struct LegacyBackupBundle {
    QString database;
    std::optional<QString> images;
    std::optional<QString> preferences;
};

class LegacyBackupExtractor {
public:
    // Throws LegacyFormatException when the archive holds no database, cannot be unpacked or an
    // entry is larger than allowed; std::runtime_error when a file cannot be read or written.
    static QCoro::Task<LegacyBackupBundle> extract(QString path);
    // The synchronous step, also used by the fuzz target.
    static LegacyBackupBundle extractNow(const QString &path);
};

} // namespace korvel
