#include "utils/year_offsets.h"

#include <QDateTime>
#include <QHash>
#include <QVarLengthArray>

#include <chrono>

namespace korvel {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kKeptFor = std::chrono::seconds(1);
constexpr qint64 kMsPerDay = 86400000;

int offsetAtLocalMidnight(int year, int month)
{
    return QDate(year, month, 1).startOfDay(Qt::LocalTime).offsetFromUtc();
}

qint64 floorDay(qint64 msecs)
{
    return msecs >= 0 ? msecs / kMsPerDay : -((-msecs + kMsPerDay - 1) / kMsPerDay);
}

// Open LocalCalendarScopes on this thread, and the clock reading taken when the outermost opened.
thread_local int openScopes = 0;
thread_local Clock::time_point scopeNow;

// The time the kept answers are aged against: the scope's reading inside a scope, else the clock.
Clock::time_point lookupNow()
{
    return openScopes > 0 ? scopeNow : Clock::now();
}

LocalDay computeLocalDay(qint64 msecs)
{
    LocalDay d;
    d.date = QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime).date();
    const QDateTime start = d.date.startOfDay(Qt::LocalTime);
    const QDateTime end = d.date.addDays(1).startOfDay(Qt::LocalTime);
    d.start = start.toMSecsSinceEpoch();
    d.end = end.toMSecsSinceEpoch();
    d.startOffset = start.offsetFromUtc();
    // A day is 24 hours long exactly when its clock never changed; a clock change on it makes it
    // shorter or longer, and then the offset of an instant depends on which side of it it lies.
    d.uniform = d.end - d.start == kMsPerDay && end.offsetFromUtc() == d.startOffset;
    return d;
}

} // namespace

YearOffsets localYearOffsets(int year)
{
    struct Kept {
        YearOffsets offsets;
        Clock::time_point at;
    };
    thread_local QHash<int, Kept> kept;
    const Clock::time_point now = lookupNow();
    const auto it = kept.constFind(year);
    if (it != kept.cend() && now - it->at < kKeptFor)
        return it->offsets;
    if (kept.size() > 512)
        kept.clear();
    const YearOffsets offsets{offsetAtLocalMidnight(year, 1), offsetAtLocalMidnight(year, 7)};
    kept.insert(year, Kept{offsets, now});
    return offsets;
}

LocalDay localDayOf(qint64 msecs)
{
    // Days found, filed under every UTC day they overlap (a local day overlaps two or three). The
    // whole store is dropped once it is a second old or grows large.
    struct Store {
        QHash<qint64, QVarLengthArray<LocalDay, 2>> byUtcDay;
        Clock::time_point born;
        qsizetype days = 0;
    };
    thread_local Store store;
    const Clock::time_point now = lookupNow();
    if (now - store.born >= kKeptFor || store.days > 20000) {
        store.byUtcDay.clear();
        store.days = 0;
        store.born = now;
    }
    const qint64 utcDay = floorDay(msecs);
    if (const auto it = store.byUtcDay.constFind(utcDay); it != store.byUtcDay.cend()) {
        for (const LocalDay &d : *it) {
            if (d.start <= msecs && msecs < d.end)
                return d;
        }
    }
    const LocalDay day = computeLocalDay(msecs);
    if (day.start <= msecs && msecs < day.end) { // anything else (beyond the calendar) is not kept
        for (qint64 u = floorDay(day.start); u <= floorDay(day.end - 1); ++u)
            store.byUtcDay[u].append(day);
        ++store.days;
    }
    return day;
}

LocalCalendarScope::LocalCalendarScope()
{
    if (openScopes++ == 0)
        scopeNow = Clock::now();
}

LocalCalendarScope::~LocalCalendarScope()
{
    --openScopes;
}

} // namespace korvel
