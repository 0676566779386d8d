#pragma once
// A file's change time (ctime) cannot be set; tests that need folders with distinct change times
// wait until the file system's own clock has moved past the last one instead of sleeping.
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace korvel::test {

// Returns once a change stamped now in path's folder would be later than path's own change time.
inline bool waitForLaterChangeTime(const QString &path, int timeoutMs = 2000)
{
    const QFileInfo info(path);
    const QDateTime last = info.metadataChangeTime();
    const QString probe = info.absolutePath() + QStringLiteral("/.change-time-probe");
    {
        QFile f(probe);
        if (!f.open(QIODevice::WriteOnly))
            return false;
    }
    const bool moved = QTest::qWaitFor(
        [&] {
            // Setting the permissions stamps the probe's change time with the file system's clock.
            QFile::setPermissions(probe, QFile::permissions(probe));
            return QFileInfo(probe).metadataChangeTime() > last;
        },
        timeoutMs);
    QFile::remove(probe);
    return moved;
}

} // namespace korvel::test
