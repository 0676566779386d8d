/*
 * Builds one log entry per call and appends it as UTF-8 to a per-day text file under the generic
 * data location, creating the folder first when it is missing.
 */
#include "_zv_shared/logger/zv_logger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace korvel {

void ZvLogger::log(const QString &message, const LogArgs &args)
{
    try {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                            + "/korvel/log";
        QDir().mkpath(dir);
        QFile f(dir + "/log_" + QDate::currentDate().toString("yyyy-MM-dd") + ".txt");
        // An unopenable file drops the entry without a trace; Append keeps the day's earlier
        // entries.
        if (!f.open(QIODevice::Append | QIODevice::WriteOnly))
            return;
        QString line = "{" + QDateTime::currentDateTime().toString(Qt::ISODateWithMs)
                       + "} {Korvel Logger} ===> " + message;
        for (const auto &[k, v] : args)
            line += "\n " + k + ": " + v;
        line += "\n";
        f.write(line.toUtf8());
    } catch (...) {
    }
}

} // namespace korvel
