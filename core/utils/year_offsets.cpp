#include "utils/year_offsets.h"

#include <QDate>
#include <QDateTime>
#include <QHash>

#include <chrono>

namespace korvel {

namespace {

int offsetAtLocalMidnight(int year, int month)
{
    return QDate(year, month, 1).startOfDay(Qt::LocalTime).offsetFromUtc();
}

} // namespace

YearOffsets localYearOffsets(int year)
{
    using Clock = std::chrono::steady_clock;
    struct Kept {
        YearOffsets offsets;
        Clock::time_point at;
    };
    thread_local QHash<int, Kept> kept;
    const Clock::time_point now = Clock::now();
    const auto it = kept.constFind(year);
    if (it != kept.cend() && now - it->at < std::chrono::seconds(1))
        return it->offsets;
    if (kept.size() > 512)
        kept.clear();
    const YearOffsets offsets{offsetAtLocalMidnight(year, 1), offsetAtLocalMidnight(year, 7)};
    kept.insert(year, Kept{offsets, now});
    return offsets;
}

} // namespace korvel
