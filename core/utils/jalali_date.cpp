/*
 * Converts between Jalali and Gregorian days through one ICU Persian calendar per thread, with
 * Julian day numbers as the common ground. A QDate becomes UTC midnight milliseconds, the calendar
 * is set to that time and its fields are read back. The reverse clears the calendar, sets the
 * fields, and floors the resulting time back to a day. Month lengths and leap years come from the
 * conversion itself, by measuring the days from one year's first day to the next, and the weekday
 * comes from the Gregorian one.
 */
#include "utils/jalali_date.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace korvel {

namespace {

// Julian day of 1970-01-01, the day UDate counts from.
constexpr qint64 kUnixEpochJulianDay = 2440588;
constexpr double kMsPerDay = 86400000.0;

// One Persian calendar per thread, in GMT so that a day number maps to the same day in ICU.
icu::Calendar &persianCalendar()
{
    // Each conversion sets and reads the calendar's state, so a calendar shared between threads
    // would mix their fields.
    thread_local std::unique_ptr<icu::Calendar> calendar = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(
            icu::TimeZone::getGMT()->clone(), icu::Locale("fa_IR@calendar=persian"), status));
        if (U_FAILURE(status) || !cal)
            throw std::runtime_error("the Persian calendar is not available");
        return cal;
    }();
    return *calendar;
}

} // namespace

JalaliDate JalaliDate::fromGregorian(const QDate &date)
{
    icu::Calendar &cal = persianCalendar();
    UErrorCode status = U_ZERO_ERROR;
    // For example, Julian day 2460390 is 19802 days after 1970-01-01, so the calendar is set to
    // 19802 · 86400000 ms.
    cal.setTime(static_cast<UDate>((date.toJulianDay() - kUnixEpochJulianDay)) * kMsPerDay, status);
    // The extended year is one continuous count that does not reset at an era, and ICU months
    // count from 0.
    const int y = cal.get(UCAL_EXTENDED_YEAR, status);
    const int m = cal.get(UCAL_MONTH, status) + 1;
    const int d = cal.get(UCAL_DATE, status);
    if (U_FAILURE(status))
        throw std::runtime_error("Jalali conversion failed");
    return {y, m, d};
}

JalaliDate JalaliDate::fromLocalDateTime(const QDateTime &dateTime)
{
    return fromGregorian(dateTime.toLocalTime().date());
}

JalaliDate JalaliDate::fromMsecsSinceEpoch(qint64 msecs)
{
    return fromGregorian(QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime).date());
}

QDate JalaliDate::toGregorian() const
{
    icu::Calendar &cal = persianCalendar();
    UErrorCode status = U_ZERO_ERROR;
    // Clearing first keeps fields left over from a previous setTime, such as the hour, from
    // shifting the result.
    cal.clear();
    cal.set(UCAL_EXTENDED_YEAR, _year);
    cal.set(UCAL_MONTH, _month - 1);
    cal.set(UCAL_DATE, _day);
    const UDate ms = cal.getTime(status);
    if (U_FAILURE(status))
        throw std::runtime_error("Jalali conversion failed");
    // The time is midnight GMT, so the division is exact; floor keeps days before 1970 right.
    return QDate::fromJulianDay(static_cast<qint64>(std::floor(ms / kMsPerDay)) + kUnixEpochJulianDay);
}

bool JalaliDate::isValid() const
{
    return _month >= 1 && _month <= 12 && _day >= 1 && _day <= monthLength(_year, _month);
}

qint64 JalaliDate::startOfDayMsecs() const
{
    return startOfDay().toMSecsSinceEpoch();
}

QDateTime JalaliDate::startOfDay() const
{
    return toGregorian().startOfDay(Qt::LocalTime);
}

int JalaliDate::weekDay() const
{
    const int dow = toGregorian().dayOfWeek(); // 1 Monday ... 7 Sunday
    // Qt's Saturday (6) gives 7 % 7 + 1 = 1, Sunday (7) gives 2, and Friday (5) gives 7.
    return (dow + 1) % 7 + 1;
}

int JalaliDate::monthLength(int year, int month)
{
    if (month <= 6)
        return 31;
    if (month <= 11)
        return 30;
    return isLeapYear(year) ? 30 : 29;
}

bool JalaliDate::isLeapYear(int year)
{
    // Each call makes two ICU conversions.
    const qint64 nowruz = JalaliDate(year, 1, 1).toGregorian().toJulianDay();
    const qint64 nextNowruz = JalaliDate(year + 1, 1, 1).toGregorian().toJulianDay();
    return nextNowruz - nowruz == 366;
}

QString JalaliDate::monthName(int month)
{
    static const QString names[] = {
        QStringLiteral("فروردین"), QStringLiteral("اردیبهشت"), QStringLiteral("خرداد"), QStringLiteral("تیر"),
        QStringLiteral("مرداد"),   QStringLiteral("شهریور"),   QStringLiteral("مهر"),   QStringLiteral("آبان"),
        QStringLiteral("آذر"),     QStringLiteral("دی"),       QStringLiteral("بهمن"),  QStringLiteral("اسفند")};
    // Throws std::out_of_range for any month outside 1 to 12.
    if (month < 1 || month > 12)
        throw std::out_of_range("Jalali month out of range");
    return names[month - 1];
}

QString JalaliDate::toIsoLikeString() const
{
    return QStringLiteral("%1/%2/%3")
        .arg(_year, 4, 10, QLatin1Char('0'))
        .arg(_month, 2, 10, QLatin1Char('0'))
        .arg(_day, 2, 10, QLatin1Char('0'));
}

} // namespace korvel
