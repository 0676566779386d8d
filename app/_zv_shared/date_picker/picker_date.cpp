/*
 * Converts PickerDate values between a Jalali or Gregorian calendar day and a local QDateTime,
 * with the Gregorian QDate as the common ground. Conversion, day arithmetic and calendar switching
 * all go through gregorianDay and fromLocalDateTime, and each keeps the original time of day.
 */
#include "_zv_shared/date_picker/picker_date.h"

#include "utils/date_time_utils.h"
#include "utils/jalali_date.h"

namespace korvel {

PickerDate PickerDate::fromLocalDateTime(const QDateTime &dateTime, bool jalali)
{
    // Converted to local time first, so the calendar day is the local one.
    const QDateTime local = dateTime.toLocalTime();
    PickerDate d;
    d.jalali = jalali;
    d.time = local.time();
    if (jalali) {
        const JalaliDate j = JalaliDate::fromGregorian(local.date());
        d.year = j.year();
        d.month = j.month();
        d.day = j.day();
    } else {
        d.year = local.date().year();
        d.month = local.date().month();
        d.day = local.date().day();
    }
    return d;
}

int PickerDate::monthLength(bool jalali, int year, int month)
{
    // A month outside 1 to 12 gets length 0 instead of reaching the calendar code.
    if (month < 1 || month > 12)
        return 0;
    return jalali ? JalaliDate::monthLength(year, month) : QDate(year, month, 1).daysInMonth();
}

std::optional<PickerDate> PickerDate::make(bool jalali, int year, int month, int day)
{
    // The month is checked before monthLength is called, so the day check always sees a real
    // month.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > monthLength(jalali, year, month))
        return std::nullopt;
    return PickerDate{jalali, year, month, day, QTime(0, 0)};
}

QDate PickerDate::gregorianDay() const
{
    return jalali ? JalaliDate(year, month, day).toGregorian() : QDate(year, month, day);
}

QDateTime PickerDate::toLocalDateTime() const { return QDateTime(gregorianDay(), time); }

PickerDate PickerDate::inCalendar(bool toJalali) const
{
    if (toJalali == jalali)
        return *this;
    // Noon keeps the carrier time away from midnight, where a local-time shift could change the
    // day. The original time is put back afterwards.
    PickerDate d = fromLocalDateTime(QDateTime(gregorianDay(), QTime(12, 0)), toJalali);
    d.time = time;
    return d;
}

PickerDate PickerDate::addDays(int days) const
{
    // Days are added as Gregorian days, so month and year ends of either calendar are crossed by
    // QDate arithmetic.
    PickerDate d = fromLocalDateTime(QDateTime(gregorianDay().addDays(days), QTime(12, 0)), jalali);
    d.time = time;
    return d;
}

QString PickerDate::fullText(const QString &language) const
{
    // The formatter is chosen by this date's own calendar flag; language is only passed on.
    if (jalali)
        return DateTimeUtils::getFullDateFormat(JalaliDate(year, month, day), language);
    return DateTimeUtils::getFullDateFormatFromDate(QDateTime(gregorianDay(), QTime(12, 0)), language);
}

} // namespace korvel
