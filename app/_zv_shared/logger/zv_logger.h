#pragma once
// The application's one file logger. Every call appends a line to the day's log file and never
// fails: anything that goes wrong inside is swallowed, so callers never need to handle it.
#include <QString>
#include <utility>
#include <vector>

namespace korvel {

// Named arguments of a log line, in the order they are written.
using LogArgs = std::vector<std::pair<QString, QString>>;

class ZvLogger {
public:
    // Appends "{<local ISO time>} {Korvel Logger} ===> <message>" and one line per argument.
    // Messages carry their category in brackets, e.g. "[Nav] open /home" or "[ERROR][App] ...".
    static void log(const QString &message, const LogArgs &args = {});
};

} // namespace korvel
