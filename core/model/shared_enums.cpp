// Constant fields and stored-code conversions of the shared enumerations.
#include "model/backup_max_file_enum.h"
#include "model/backup_period_enum.h"
#include "model/color_tag_type.h"
#include "model/currency_enum.h"
#include "model/import_form_type.h"
#include "model/list_sort_type.h"
#include "model/round_type.h"
#include "model/settlement_period_enum.h"

namespace korvel {

// Returns the hex text of a tag's colour, and none has no colour. The final return covers a value
// outside the listed enumerators, which a switch over an enum class can still receive through a
// cast.
std::optional<QString> colorTagHexColor(ColorTagType tag)
{
    switch (tag) {
    case ColorTagType::none: return std::nullopt;
    case ColorTagType::red: return QStringLiteral("#F04438");
    case ColorTagType::orange: return QStringLiteral("#FB6514");
    case ColorTagType::yellow: return QStringLiteral("#FDB022");
    case ColorTagType::green: return QStringLiteral("#12B76A");
    case ColorTagType::blue: return QStringLiteral("#1570EF");
    case ColorTagType::purple: return QStringLiteral("#6938EF");
    case ColorTagType::pink: return QStringLiteral("#DD2590");
    }
    return std::nullopt;
}

// An absent or empty hex gives no colour rather than an invalid QColor. The alpha is forced to
// fully opaque after parsing.
std::optional<QColor> colorTagColor(ColorTagType tag)
{
    const auto hex = colorTagHexColor(tag);
    if (!hex || hex->isEmpty())
        return std::nullopt;
    QColor c = QColor::fromString(*hex);
    c.setAlpha(255);
    return c;
}

// None and any unlisted value give an empty string.
QString importFormLegacyCode(ImportFormType type)
{
    switch (type) {
    case ImportFormType::none: return QString();
    case ImportFormType::excel: return QStringLiteral("EXCEL");
    case ImportFormType::tobrin: return QStringLiteral("TOBRIN");
    case ImportFormType::mirosta: return QStringLiteral("MIROSTA");
    }
    return QString();
}

// Matching is exact and case-sensitive, so "Daily" or " daily" throws, unlike the lenient
// fallbacks of roundTypeFromCode and backupPeriodFromDays.
SettlementPeriodEnum settlementPeriodFromValue(const QString &value)
{
    if (value == QLatin1String("daily"))
        return SettlementPeriodEnum::daily;
    if (value == QLatin1String("monthly"))
        return SettlementPeriodEnum::monthly;
    throw UnimplementedCaseError("SettlementPeriodEnum has no value \"" + value.toStdString() + "\"");
}

// Any value other than daily takes the month word.
QString settlementPeriodPersianName(SettlementPeriodEnum unit)
{
    return unit == SettlementPeriodEnum::daily ? QStringLiteral("روز") : QStringLiteral("ماه");
}

// The stored integer is the enum's index. The range check throws before enumAt is reached, so a
// negative or too-large code never indexes past the enumeration.
CurrencyEnum currencyFromValue(qint64 value)
{
    if (value < 0 || value >= qint64(enumCount<CurrencyEnum>()))
        throw UnimplementedCaseError("CurrencyEnum has no value " + std::to_string(value));
    return enumAt<CurrencyEnum>(std::size_t(value));
}

// Both tables are indexed by enumIndex, so their entries must stay in the enumeration's order,
// with one entry per value. The short form ignores the language. In the full form, only Rial and
// Toman get Latin spellings outside Persian, and the check is for "fa" exactly, so "fa-IR" counts
// as not Persian.
QString currencyLocalizedName(CurrencyEnum currency, CurrencyForm form, const QString &languageCode)
{
    static const char *const shortForms[] = {"IRR", "IRT", "AED", "$", "€", "₺", "¥", "؋", "£", "JP¥", "IQD", "C$"};
    static const char *const fullNames[] = {"ریال", "تومان", "درهم", "دلار", "یورو", "لیر",
                                            "یوان", "افغان", "پوند", "ین", "دینار", "دلار کانادا"};
    const int i = enumIndex(currency);
    if (form == CurrencyForm::Short)
        return QString::fromUtf8(shortForms[i]);
    const bool persian = languageCode == QLatin1String("fa");
    if (currency == CurrencyEnum::Rial && !persian)
        return QStringLiteral("Rial");
    if (currency == CurrencyEnum::Toman && !persian)
        return QStringLiteral("Tooman");
    return QString::fromUtf8(fullNames[i]);
}

// Codes start at 1, so none is 1, up is 2 and down is 3, and roundTypeFromCode(roundTypeValue(t))
// gives back t.
int roundTypeValue(RoundType type) { return enumIndex(type) + 1; }

// An unknown code such as 0 or 7 never throws; it falls through to down.
RoundType roundTypeFromCode(qint64 code)
{
    if (code == 1)
        return RoundType::none;
    if (code == 2)
        return RoundType::up;
    return RoundType::down;
}

// Unlisted values give an empty string.
QString roundTypePersianName(RoundType type)
{
    switch (type) {
    case RoundType::none: return QStringLiteral("رند نشود");
    case RoundType::up: return QStringLiteral("به بالا رند شود");
    case RoundType::down: return QStringLiteral("به پایین رند شود");
    }
    return QString();
}

// Only price has its own word; every other sort type takes the date word.
QString listSortPersianName(ListSortType type)
{
    return type == ListSortType::price ? QStringLiteral("مبلغ") : QStringLiteral("تاریخ");
}

// Monthly is a flat 30 days, not a calendar month. An unlisted value falls back to 1, the daily
// period.
int backupPeriodDays(BackupPeriodEnum period)
{
    switch (period) {
    case BackupPeriodEnum::daily: return 1;
    case BackupPeriodEnum::weekly: return 7;
    case BackupPeriodEnum::monthly: return 30;
    }
    return 1;
}

// Inverts backupPeriodDays: 7 and 30 map back, and any other count, for example 14 or 0, reads as
// daily.
BackupPeriodEnum backupPeriodFromDays(qint64 days)
{
    if (days == 7)
        return BackupPeriodEnum::weekly;
    if (days == 30)
        return BackupPeriodEnum::monthly;
    return BackupPeriodEnum::daily;
}

QString backupPeriodPersianName(BackupPeriodEnum period)
{
    switch (period) {
    case BackupPeriodEnum::daily: return QStringLiteral("روزانه");
    case BackupPeriodEnum::weekly: return QStringLiteral("هفتگی");
    case BackupPeriodEnum::monthly: return QStringLiteral("ماهانه");
    }
    return QString();
}

// An unlisted value falls back to 10, the same as ten.
int backupMaxFileCount(BackupMaxFileEnum max)
{
    switch (max) {
    case BackupMaxFileEnum::one: return 1;
    case BackupMaxFileEnum::five: return 5;
    case BackupMaxFileEnum::ten: return 10;
    }
    return 10;
}

// Only 1 and 5 match exactly; any other count, for example 3 or 0, reads as ten, the same fallback
// as backupMaxFileCount.
BackupMaxFileEnum backupMaxFileFromCount(qint64 count)
{
    if (count == 1)
        return BackupMaxFileEnum::one;
    if (count == 5)
        return BackupMaxFileEnum::five;
    return BackupMaxFileEnum::ten;
}

QString backupMaxFilePersianName(BackupMaxFileEnum max)
{
    switch (max) {
    case BackupMaxFileEnum::one: return QStringLiteral("یک");
    case BackupMaxFileEnum::five: return QStringLiteral("پنج");
    case BackupMaxFileEnum::ten: return QStringLiteral("ده");
    }
    return QString();
}

} // namespace korvel
