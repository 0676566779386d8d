/*
 * Builds composed, localised texts from catalogue messages of S::current(): ranges with open ends,
 * durations, day distances and settlement units.
 */
#include "_zv_shared/core/display_texts.h"

#include <QStringList>

#include "generated/l10n.h"

namespace korvel {

QString DisplayTexts::rangeText(const std::optional<QString> &from, const std::optional<QString> &to)
{
    const S &s = S::current();
    if (from && to)
        return s.rangeFromTo(*from, *to);
    if (from)
        return s.rangeFromOnly(*from);
    // With neither end given, the until-only message gets an empty string.
    return s.rangeUntilOnly(to.value_or(QString()));
}

QString DisplayTexts::rangeFieldText(const std::optional<QString> &from, const std::optional<QString> &to)
{
    // Only a range with both ends uses the dash form; a range with one end open falls back to
    // rangeText's wording.
    if (from && to)
        return S::current().rangeFromDashTo(*from, *to);
    return rangeText(from, to);
}

QString DisplayTexts::durationText(const JalaliSpan &span)
{
    const S &s = S::current();
    QStringList parts;
    // Zero parts are left out. For example, 0 years, 2 months and 26 days gives two parts joined
    // by the catalogue's joiner.
    if (span.years > 0)
        parts << (span.years == 1 ? s.durationOneYear() : s.durationYears(span.years));
    if (span.months > 0)
        parts << (span.months == 1 ? s.durationOneMonth() : s.durationMonths(span.months));
    if (span.days > 0)
        parts << (span.days == 1 ? s.durationOneDay() : s.durationDays(span.days));
    if (parts.isEmpty())
        return s.durationZero();
    return parts.join(s.durationJoiner());
}

QString DisplayTexts::dayDistanceText(qint64 days)
{
    const S &s = S::current();
    if (days == 0)
        return s.today();
    // The sign only picks the word. For example, -3 gives "3 " followed by the previous-day
    // message.
    return KorvelUtils::getDecimalFormat(double(days < 0 ? -days : days)) + QLatin1Char(' ')
           + (days < 0 ? s.dayBefore() : s.dayNext());
}

QString DisplayTexts::settlementUnitName(SettlementPeriodEnum unit)
{
    return unit == SettlementPeriodEnum::monthly ? S::current().periodUnitMonths() : S::current().periodUnitDays();
}

} // namespace korvel
