// JalaliDate against an independent arithmetic calendar (Borkowski's break-year algorithm) over
// every year the date pickers offer, plus round trips and weekdays.
#include <gtest/gtest.h>

#include "utils/jalali_date.h"

using korvel::JalaliDate;

namespace {

// Integer division and remainder truncating toward zero, as the reference algorithm is stated.
int tdiv(int a, int b) { return a / b; }
int tmod(int a, int b) { return a - (a / b) * b; }

struct ReferenceYear {
    bool leap;
    int gregorianYear;
    int marchDayOfNowruz;
};

ReferenceYear borkowski(int jy)
{
    static const int breaks[] = {-61, 9, 38, 199, 426, 686, 756, 818, 1111, 1181,
                                 1210, 1635, 2060, 2097, 2192, 2262, 2324, 2394, 2456, 3178};
    const int bl = sizeof breaks / sizeof breaks[0];
    const int gy = jy + 621;
    int leapJ = -14;
    int jp = breaks[0];
    int jump = 0;
    for (int i = 1; i < bl; ++i) {
        const int jm = breaks[i];
        jump = jm - jp;
        if (jy < jm)
            break;
        leapJ += tdiv(jump, 33) * 8 + tdiv(tmod(jump, 33), 4);
        jp = jm;
    }
    int n = jy - jp;
    leapJ += tdiv(n, 33) * 8 + tdiv(tmod(n, 33) + 3, 4);
    if (tmod(jump, 33) == 4 && jump - n == 4)
        leapJ += 1;
    const int leapG = tdiv(gy, 4) - tdiv((tdiv(gy, 100) + 1) * 3, 4) - 150;
    const int march = 20 + leapJ - leapG;
    if (jump - n < 6)
        n = n - jump + tdiv(jump + 4, 33) * 33;
    int leap = tmod(tmod(n + 1, 33) - 1, 4);
    if (leap == -1)
        leap = 4;
    return {leap == 0, gy, march};
}

} // namespace

TEST(JalaliDate, LeapYearsAndNowruzMatchTheArithmeticCalendarOverThePickerRange)
{
    // The wheels offer Jalali 1320 to 1450; Gregorian 1940 to 2050 lies inside it too.
    int leapYears = 0;
    for (int year = 1320; year <= 1450; ++year) {
        const ReferenceYear ref = borkowski(year);
        SCOPED_TRACE(year);
        EXPECT_EQ(JalaliDate::isLeapYear(year), ref.leap);
        EXPECT_EQ(JalaliDate(year, 1, 1).toGregorian(), QDate(ref.gregorianYear, 3, ref.marchDayOfNowruz));
        EXPECT_EQ(JalaliDate::monthLength(year, 12), ref.leap ? 30 : 29);
        leapYears += ref.leap ? 1 : 0;
    }
    EXPECT_GT(leapYears, 25); // the comparison really covered leap years
    EXPECT_TRUE(JalaliDate::isLeapYear(1403));
    EXPECT_FALSE(JalaliDate::isLeapYear(1404));
}

TEST(JalaliDate, EveryDayRoundTripsAndDayNumbersAreConsecutive)
{
    const QDate first(1941, 3, 21);
    const QDate last(2072, 3, 20);
    JalaliDate previous = JalaliDate::fromGregorian(first.addDays(-1));
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        const JalaliDate j = JalaliDate::fromGregorian(d);
        ASSERT_TRUE(j.isValid()) << d.toString(Qt::ISODate).toStdString();
        ASSERT_EQ(j.toGregorian(), d);
        ASSERT_EQ(j.dayNumber() - previous.dayNumber(), 1);
        ASSERT_LT(previous, j);
        previous = j;
    }
}

TEST(JalaliDate, KnownDaysWeekdaysAndValidity)
{
    EXPECT_EQ(JalaliDate::fromGregorian(QDate(2024, 7, 28)), JalaliDate(1403, 5, 7));
    EXPECT_EQ(JalaliDate(1403, 5, 7).weekDay(), 2); // Sunday is the second day of the Jalali week
    EXPECT_EQ(JalaliDate(1403, 1, 4).weekDay(), 1); // 23 March 2024, a Saturday
    EXPECT_EQ(JalaliDate(1403, 1, 10).weekDay(), 7);
    EXPECT_TRUE(JalaliDate(1403, 12, 30).isValid());
    EXPECT_FALSE(JalaliDate(1404, 12, 30).isValid());
    EXPECT_FALSE(JalaliDate(1404, 7, 31).isValid());
    EXPECT_FALSE(JalaliDate(1404, 13, 1).isValid());
}

TEST(JalaliDate, LocalDayOfAnInstantAndItsStart)
{
    // 20:45 UTC on 27 July 2024 is already 28 July (1403/5/7) in Tehran.
    const qint64 instant = QDateTime(QDate(2024, 7, 27), QTime(20, 45), Qt::UTC).toMSecsSinceEpoch();
    const JalaliDate day = JalaliDate::fromMsecsSinceEpoch(instant);
    EXPECT_EQ(day, JalaliDate(1403, 5, 7));
    EXPECT_EQ(day.startOfDayMsecs(), QDateTime(QDate(2024, 7, 28), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch());
}
