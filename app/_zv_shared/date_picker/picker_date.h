#pragma once
// A calendar day of the Jalali or the Gregorian calendar with a time of day: the value the date
// picker and its tabs pass around. It converts to and from a local date-time.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>

namespace korvel {

struct PickerDate {
    bool jalali = true;
    int year = 1;
    int month = 1;
    int day = 1;
    QTime time{0, 0};

    static PickerDate fromLocalDateTime(const QDateTime &dateTime, bool jalali);
    // The date in a calendar at midnight; none for a day the calendar does not have.
    static std::optional<PickerDate> make(bool jalali, int year, int month, int day);
    static PickerDate now(bool jalali) { return fromLocalDateTime(QDateTime::currentDateTime(), jalali); }

    QDate gregorianDay() const;
    QDateTime toLocalDateTime() const;
    PickerDate inCalendar(bool toJalali) const;
    PickerDate addDays(int days) const; // same calendar, same time of day
    // Weekday name, a blank and year/month/day without leading zeros, in the calendar of the
    // language ("fa": Jalali, otherwise Gregorian).
    QString fullText(const QString &language) const;

    static int monthLength(bool jalali, int year, int month);
    bool operator==(const PickerDate &) const = default;
};

} // namespace korvel
