#pragma once
// The currency of amounts; its value (equal to the index) is stored in the preference defaultCurrency.
#include "model/currency_form.h"
#include "model/enum_names.h"

namespace korvel {

enum class CurrencyEnum { Rial, Toman, AED, USD, EUR, TRY, CNY, AFN, GBP, JPY, IQD, CAD };

template <>
struct EnumInfo<CurrencyEnum> {
    static constexpr std::string_view typeName = "CurrencyEnum";
    static constexpr std::array<std::string_view, 12> names{"Rial", "Toman", "AED", "USD", "EUR", "TRY",
                                                            "CNY",  "AFN",   "GBP", "JPY", "IQD", "CAD"};
};

inline int currencyValue(CurrencyEnum c) { return enumIndex(c); }
// The currency whose value equals `value`; any other integer throws UnimplementedCaseError.
CurrencyEnum currencyFromValue(qint64 value);
// Full: the currency's name (Rial and Toman follow the language: Persian for "fa", English
// otherwise); Short: its symbol or code.
QString currencyLocalizedName(CurrencyEnum currency, CurrencyForm form, const QString &languageCode);
// The same in the live language of the global state.
QString currencyLocalizedName(CurrencyEnum currency, CurrencyForm form = CurrencyForm::Full);

} // namespace korvel
