/*
 * Computes change stamps from a clock and reads or seeds each table's stamp floor in the
 * "SyncClientDate" JSON text. One process-wide StampState holds an optional reader, writer and
 * clock. An unset reader or writer falls back to KorvelGlobal's syncClientDate entries, converted
 * between its list of string maps and a JSON array. syncDate looks up the lower-cased table name
 * and appends a "0" entry when it finds none. next and nextAbove add one to the larger of the
 * clock and the floor.
 */
#include "database/dao/change_stamp.h"

#include "global/korvel_global.h"
#include "database/sql/database_errors.h"

#include <QDateTime>
#include <nlohmann/json.hpp>

namespace korvel {

namespace {
// Any member may be empty; an empty one means the global preference or the system clock is used
// instead.
struct StampState {
    ChangeStamp::Reader read;
    ChangeStamp::Writer write;
    ChangeStamp::Clock clock;
};
StampState &state()
{
    // A function-local static, so there is one state for the process, built on first use.
    static StampState s;
    return s;
}
// The preference "SyncClientDate" through the global settings, as JSON text.
QString readPreference()
{
    // Each stored map becomes one object of string members, in the map's key order.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const QMap<QString, QString> &entry : KorvelGlobal::syncClientDate()) {
        nlohmann::ordered_json o = nlohmann::ordered_json::object();
        for (auto it = entry.begin(); it != entry.end(); ++it)
            o[it.key().toStdString()] = it.value().toStdString();
        list.push_back(std::move(o));
    }
    return QString::fromStdString(list.dump());
}

// A non-string value is kept as its JSON text, so the number 5 is stored as the text "5" and still
// reads back through toLongLong.
void writePreference(const nlohmann::ordered_json &list)
{
    std::vector<QMap<QString, QString>> entries;
    for (const auto &o : list) {
        QMap<QString, QString> m;
        for (auto it = o.begin(); it != o.end(); ++it)
            m.insert(QString::fromStdString(it.key()),
                     it.value().is_string() ? QString::fromStdString(it.value().get<std::string>())
                                            : QString::fromStdString(it.value().dump()));
        entries.push_back(std::move(m));
    }
    KorvelGlobal::setSyncClientDate(entries);
}

} // namespace

void ChangeStamp::setStore(Reader read, Writer write)
{
    state().read = std::move(read);
    state().write = std::move(write);
}

void ChangeStamp::setClock(Clock clock) { state().clock = std::move(clock); }

qint64 ChangeStamp::nowMs()
{
    // Without a clock set, wall-clock milliseconds since the epoch are used.
    return state().clock ? state().clock() : QDateTime::currentMSecsSinceEpoch();
}

qint64 ChangeStamp::syncDate(const QString &tableName)
{
    const std::string key = tableName.toLower().toStdString();
    const QString stored = state().read ? state().read() : readPreference();
    // Parsing with exceptions off turns malformed text into a discarded value, which is not an
    // array and so throws below. Empty text counts as an empty list.
    nlohmann::ordered_json list = nlohmann::ordered_json::parse(stored.isEmpty() ? std::string("[]") : stored.toStdString(),
                                                                nullptr, false);
    if (!list.is_array())
        throw DataFormatError("The stored SyncClientDate is not a JSON array: " + stored.toStdString());
    // The first object holding the key wins and later duplicates are ignored. A number is read
    // through its JSON text, so 1700 and "1700" both give 1700.
    for (const auto &entry : list) {
        if (!entry.is_object() || !entry.contains(key))
            continue;
        const auto &value = entry.at(key);
        const QString text = value.is_string() ? QString::fromStdString(value.get<std::string>())
                                               : QString::fromStdString(value.dump());
        bool ok = false;
        const qint64 floor = text.toLongLong(&ok);
        if (!ok)
            throw DataFormatError("The stamp floor of " + key + " is not an integer: " + text.toStdString());
        return floor;
    }
    // With no entry, {key: "0"} is appended and the whole list is written back, so the next call
    // finds it.
    list.push_back(nlohmann::ordered_json::object({{key, "0"}}));
    const QString text = QString::fromStdString(list.dump());
    if (state().write)
        state().write(text);
    else
        writePreference(list);
    return 0;
}

qint64 ChangeStamp::next(const QString &tableName)
{
    const qint64 now = nowMs();
    // For example, clock 1000 with floor 1500 gives 1501, and clock 2000 with floor 1500 gives
    // 2001. Each call reads the store again.
    return std::max(now, syncDate(tableName)) + 1;
}

qint64 ChangeStamp::nextAbove(qint64 floor) { return std::max(nowMs(), floor) + 1; }

} // namespace korvel
