// Display texts of the shared enumerations, from the message catalogue in the live language.
#include "utils/ui_language.h"
#include "generated/l10n.h"
#include "model/backup_period_enum.h"
#include "model/color_tag_type.h"
#include "model/currency_enum.h"
#include "model/list_sort_type.h"
#include "model/round_type.h"
#include "model/settlement_period_enum.h"

namespace korvel {

QString colorTagText(ColorTagType tag)
{
    // Each tag but none maps to the catalogue message of the same name in the live language; none
    // has no message and yields empty text.
    const S &s = S::current();
    switch (tag) {
    case ColorTagType::none: return QString();
    case ColorTagType::red: return s.red();
    case ColorTagType::orange: return s.orange();
    case ColorTagType::yellow: return s.yellow();
    case ColorTagType::green: return s.green();
    case ColorTagType::blue: return s.blue();
    case ColorTagType::purple: return s.purple();
    case ColorTagType::pink: return s.pink();
    }
    // Reached only by an integer outside the enumerators, which also yields empty text.
    return QString();
}

QString settlementPeriodText(SettlementPeriodEnum unit)
{
    // A two-way choice: any value other than daily takes the month text.
    return unit == SettlementPeriodEnum::daily ? S::current().day() : S::current().OnemonthTwo();
}

QString roundTypeText(RoundType type)
{
    switch (type) {
    case RoundType::none: return S::current().doNotRound();
    case RoundType::up: return S::current().upRounding();
    case RoundType::down: return S::current().downRounding();
    }
    // The same empty fallback for a value outside none, up and down.
    return QString();
}

QString listSortText(ListSortType type)
{
    // Any value other than price gets the date text.
    return type == ListSortType::price ? S::current().price() : S::current().date();
}

QString backupPeriodText(BackupPeriodEnum period)
{
    switch (period) {
    case BackupPeriodEnum::daily: return S::current().daily();
    case BackupPeriodEnum::weekly: return S::current().weekly();
    case BackupPeriodEnum::monthly: return S::current().monthly();
    }
    return QString();
}

QString currencyLocalizedName(CurrencyEnum currency, CurrencyForm form)
{
    // Passes the language that currentUiLanguage returns at call time to the three-argument
    // overload, so the Rial and Toman names follow a language switch.
    return currencyLocalizedName(currency, form, currentUiLanguage());
}

} // namespace korvel
