/*
 * Formats JalaliDate and Qt dates for display. With language "fa" the Jalali year, month and day
 * and Persian names are used; any other language gets the Gregorian equivalents. The one-argument
 * overloads take the current UI language. Years outside 0 to 9999 throw std::out_of_range when
 * padded to four digits.
 */
#include "utils/date_time_utils.h"

#include <array>

#include "utils/korvel_utils.h"
#include "utils/ui_language.h"
#include <stdexcept>

namespace korvel {

namespace {

struct Ymd {
    int year;
    int month;
    int day;
};

// Only the calendar differs: the same JalaliDate gives its own Jalali parts when persian is set,
// and its converted Gregorian parts otherwise.
Ymd partsFor(const JalaliDate &date, bool persian)
{
    if (persian)
        return {date.year(), date.month(), date.day()};
    const QDate g = date.toGregorian();
    return {g.year(), g.month(), g.day()};
}

QString fourDigitYear(int year)
{
    // Year 7 gives "0007", while -1 or 10000 throws instead of printing a signed or wider year.
    if (year < 0 || year > 9999)
        throw std::out_of_range("year out of range: " + std::to_string(year));
    return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
}

} // namespace

QString DateTimeUtils::jalaliWeekDayName(int weekDay)
{
    static const std::array<QString, 7> names = {
        QStringLiteral("شنبه"),      QStringLiteral("یک شنبه"),  QStringLiteral("دو شنبه"),
        QStringLiteral("سه شنبه"),   QStringLiteral("چهار شنبه"), QStringLiteral("پنج شنبه"),
        QStringLiteral("جمعه")};
    // weekDay is 1-based, so 1 gives the first name; 0 or 8 makes at() throw std::out_of_range.
    return names.at(static_cast<size_t>(weekDay - 1));
}

QString DateTimeUtils::gregorianWeekDayName(int dayOfWeek)
{
    static const std::array<QString, 7> names = {
        QStringLiteral("Monday"), QStringLiteral("Tuesday"),  QStringLiteral("Wednesday"), QStringLiteral("Thursday"),
        QStringLiteral("Friday"), QStringLiteral("Saturday"), QStringLiteral("Sunday")};
    // Follows QDate::dayOfWeek, where 1 is Monday and 7 is Sunday; other values make at() throw.
    return names.at(static_cast<size_t>(dayOfWeek - 1));
}

QString DateTimeUtils::getDateFormatWithoutDay(const JalaliDate &date, const QString &language)
{
    const Ymd p = partsFor(date, language == QLatin1String("fa"));
    // The month is padded but the day is not: year 1403, month 2, day 5 gives "1403/02/5".
    return QStringLiteral("%1/%2/%3")
        .arg(fourDigitYear(p.year))
        .arg(p.month, 2, 10, QLatin1Char('0'))
        .arg(p.day);
}

QString DateTimeUtils::getPaddedDateFormat(const JalaliDate &date, const QString &language)
{
    const Ymd p = partsFor(date, language == QLatin1String("fa"));
    return QStringLiteral("%1/%2/%3")
        .arg(fourDigitYear(p.year))
        .arg(p.month, 2, 10, QLatin1Char('0'))
        .arg(p.day, 2, 10, QLatin1Char('0'));
}

QString DateTimeUtils::getFullDateFormat(const JalaliDate &date, const QString &language)
{
    const bool persian = language == QLatin1String("fa");
    const Ymd p = partsFor(date, persian);
    const QString weekDay =
        persian ? jalaliWeekDayName(date.weekDay()) : gregorianWeekDayName(date.toGregorian().dayOfWeek());
    // Neither month nor day is padded here, so the weekday name is followed by, for example,
    // "1403/2/5".
    return QStringLiteral("%1 %2/%3/%4").arg(weekDay, fourDigitYear(p.year)).arg(p.month).arg(p.day);
}

QString DateTimeUtils::getFullDateFormatFromDate(const std::variant<QDateTime, JalaliDate> &date,
                                                 const QString &language)
{
    if (const auto *jalali = std::get_if<JalaliDate>(&date))
        return getFullDateFormat(*jalali, language);
    // A QDateTime is first converted through its local date to Jalali, so both variants take the
    // same formatting path.
    return getFullDateFormat(JalaliDate::fromLocalDateTime(std::get<QDateTime>(date)), language);
}

QString DateTimeUtils::getDayMonthYearFormat(const QDate &day, const QString &language)
{
    if (language == QLatin1String("fa")) {
        const JalaliDate j = JalaliDate::fromGregorian(day);
        // Persian output is day, month name and year separated by spaces; other languages get
        // unpadded day/month/year with slashes.
        return QStringLiteral("%1 %2 %3").arg(j.day()).arg(JalaliDate::monthName(j.month())).arg(j.year());
    }
    return QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}

QString DateTimeUtils::getTimeFormat(const QDateTime &time, const QString &language)
{
    // The time is formatted as 24-hour HH:mm, then its digits are converted for the language.
    return KorvelUtils::toLanguageDigits(time.toString(QStringLiteral("HH:mm")), language);
}

QString DateTimeUtils::getDateFormatWithoutDay(const JalaliDate &date)
{
    return getDateFormatWithoutDay(date, currentUiLanguage());
}

QString DateTimeUtils::getFullDateFormat(const JalaliDate &date)
{
    return getFullDateFormat(date, currentUiLanguage());
}

QString DateTimeUtils::getFullDateFormatFromDate(const std::variant<QDateTime, JalaliDate> &date)
{
    return getFullDateFormatFromDate(date, currentUiLanguage());
}

} // namespace korvel
