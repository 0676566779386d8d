#pragma once
// Local calendar lookups the raas day rounding makes for every group of a list: the UTC offsets of
// local midnight on 1 January and 1 July of a year, and the local day an instant lies in. Each
// answer costs time zone lookups, and a reload asks for thousands of them, so answers are kept for
// a second at most: a change of the time zone is still followed within that second. A calculation
// over many groups opens a LocalCalendarScope: within it the answers are kept without reading the
// clock on every call, so one reload sees one calendar.
#include <QDate>
#include <QtGlobal>

namespace korvel {

struct YearOffsets {
    int january = 0;
    int july = 0;
};

YearOffsets localYearOffsets(int year);

// The local calendar day holding an instant: [start, end) in ms since the epoch, start being the
// day's first instant (local midnight, or the first time after a clock change skipping it).
struct LocalDay {
    QDate date;
    qint64 start = 0;
    qint64 end = 0;
    int startOffset = 0;  // UTC offset at `start`, in seconds
    bool uniform = true;  // the offset is the same all day (no clock change within it)
};

LocalDay localDayOf(qint64 msecs);

// While one lives on a thread, the lookups above keep what they found without checking its age;
// answers kept from before it opened are dropped once when the first scope opens if they are a
// second old. Scopes nest.
class LocalCalendarScope {
public:
    LocalCalendarScope();
    ~LocalCalendarScope();
    LocalCalendarScope(const LocalCalendarScope &) = delete;
    LocalCalendarScope &operator=(const LocalCalendarScope &) = delete;
};

} // namespace korvel
