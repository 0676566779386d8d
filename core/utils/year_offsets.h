#pragma once
// The UTC offsets of local midnight on 1 January and on 1 July of a year, which the raas day
// rounding compares a day's own offset with.
namespace korvel {

struct YearOffsets {
    int january = 0;
    int july = 0;
};

// Worked out once a second per year at most: a reload asks for them for thousands of groups, each
// answer costing two time zone lookups, and a change of the time zone is still followed within
// that second.
YearOffsets localYearOffsets(int year);

} // namespace korvel
