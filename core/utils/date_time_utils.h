#pragma once
// Date texts in the UI language: the Jalali date for Persian, the Gregorian date of the same day
// otherwise.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <variant>

#include "utils/jalali_date.h"

namespace korvel {

class DateTimeUtils {
public:
    // "1403/05/7" or "2024/07/28". Throws std::out_of_range for a year outside 0 to 9999.
    static QString getDateFormatWithoutDay(const JalaliDate &date, const QString &language);
    // "1403/05/07" or "2024/07/28": every part at its full width, so that such texts sort as
    // the days they name (workbook cells).
    static QString getPaddedDateFormat(const JalaliDate &date, const QString &language);
    // "یک شنبه 1403/5/7" or "Sunday 2024/7/28".
    static QString getFullDateFormat(const JalaliDate &date, const QString &language);
    // The full form of a Gregorian date-time (its local day) or of a Jalali date.
    static QString getFullDateFormatFromDate(const std::variant<QDateTime, JalaliDate> &date,
                                             const QString &language);

    // A day in running text: "24 آذر 1405" (Jalali, month by name) or "14/12/2026".
    static QString getDayMonthYearFormat(const QDate &day, const QString &language);
    // "09:05" on a 24-hour clock, in Persian digits when the language is "fa".
    static QString getTimeFormat(const QDateTime &time, const QString &language);

    // The same, in the current UI language.
    static QString getDateFormatWithoutDay(const JalaliDate &date);
    static QString getFullDateFormat(const JalaliDate &date);
    static QString getFullDateFormatFromDate(const std::variant<QDateTime, JalaliDate> &date);

    // Weekday names: Jalali from Saturday (1) and Gregorian from Monday (1).
    static QString jalaliWeekDayName(int weekDay);
    static QString gregorianWeekDayName(int dayOfWeek);
};

} // namespace korvel
