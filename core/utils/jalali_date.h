#pragma once
// A calendar day of the Jalali (Persian solar) calendar. Conversion goes through ICU's Persian
// calendar, so every part of the application agrees on the leap years.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace korvel {

class JalaliDate {
public:
    JalaliDate() = default;
    JalaliDate(int year, int month, int day) : _year(year), _month(month), _day(day) {}

    static JalaliDate fromGregorian(const QDate &date);
    // The Jalali day of the local calendar day that holds the instant.
    static JalaliDate fromLocalDateTime(const QDateTime &dateTime);
    static JalaliDate fromMsecsSinceEpoch(qint64 msecs);

    int year() const { return _year; }
    int month() const { return _month; }
    int day() const { return _day; }

    // Month and day within the calendar's bounds (month 1-12, day 1 to the month's length).
    bool isValid() const;

    QDate toGregorian() const;
    // The first instant of this day in local time, as epoch milliseconds.
    qint64 startOfDayMsecs() const;
    QDateTime startOfDay() const;

    // A day number that grows by one a day; differences of two give the days between them.
    qint64 dayNumber() const { return toGregorian().toJulianDay(); }

    // 1 Saturday ... 7 Friday.
    int weekDay() const;

    // Months 1-6 have 31 days, 7-11 have 30, Esfand 30 in a leap year and 29 otherwise.
    static int monthLength(int year, int month);
    static bool isLeapYear(int year);
    int monthLength() const { return monthLength(_year, _month); }
    bool isLeapYear() const { return isLeapYear(_year); }

    // فروردین ... اسفند for months 1-12; the names are the calendar's own, the same in both UI
    // languages (the message catalogue has no month keys).
    static QString monthName(int month);

    // "1403/05/07"-style text used in logs and tests.
    QString toIsoLikeString() const;

    bool operator==(const JalaliDate &) const = default;
    auto operator<=>(const JalaliDate &) const = default;

private:
    int _year = 1;
    int _month = 1;
    int _day = 1;
};

} // namespace korvel
