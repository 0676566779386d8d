// libFuzzer entry: the backup archive extractor over a file holding the input.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <stdexcept>

#include "migration/utils/legacy_backup_extractor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Static, so the QCoreApplication and the temporary folder are made once per process and
    // shared by every input; argc and argv must outlive the application.
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("backup.bin"));
    // Every input overwrites the same file; if it cannot be opened, the input is skipped.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    f.write(reinterpret_cast<const char *>(data), qint64(size));
    f.close();
    // std::runtime_error is the expected refusal for a bad archive. Any other exception escapes to
    // the fuzzer and counts as a finding.
    try {
        (void)korvel::LegacyBackupExtractor::extractNow(path);
    } catch (const std::runtime_error &) {
    }
    return 0;
}
