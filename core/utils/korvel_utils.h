#pragma once
// Small stateless utilities shared across the application: day starts, Jalali differences,
// Persian-aware text ordering, number texts, colours and width classes.
#include <QColor>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <string>

#include "utils/jalali_date.h"

namespace korvel {

struct JalaliSpan {
    int years = 0;
    int months = 0;
    int days = 0;
};

class KorvelUtils {
public:
    // Epoch ms of the first instant of the local calendar day holding `msecs`; one hour later in
    // the rare zone whose offset at that instant matches neither 1 January's nor 1 July's.
    static qint64 get12OfDay(qint64 msecs);

    // Unifies Arabic letter forms with their Persian ones, drops zero-width non-joiners and
    // collapses white space.
    static QString normalizePersian(const QString &text);

    // Orders Persian letters by the Persian alphabet; every other character ranks before the
    // Persian letters and by its code point among the others, so Latin names sort as well.
    // Negative, zero or positive.
    static int persianCompare(const QString &a, const QString &b);

    // The key that orders texts as persianCompare does: one key is less than another exactly when
    // persianCompare gives a negative answer, and equal exactly when it gives zero. A sort makes
    // each text's key once instead of normalizing both texts in every comparison.
    static std::u32string persianSortKey(const QString &text);
    // The same key written at the end of `out` (many keys in one buffer, without a string each).
    static void appendPersianSortKey(const QString &text, std::u32string &out);

    // The whole years, months and days from the earlier to the later of two Jalali dates.
    static JalaliSpan jalaliDifferenceParts(const JalaliDate &a, const JalaliDate &b);

    // "1 سال و 2 ماه و 3 روز" between two Jalali dates, in either order; "۰ روز" when equal.
    static QString calculateJalaliDifference(const JalaliDate &a, const JalaliDate &b);

    // At most two fraction digits, no grouping, in the digits of `language` ("fa": Persian digits
    // and separator); a negative number starts with a left-to-right mark.
    static QString getDecimalFormat(double value, const QString &language);
    static QString getDecimalFormat(double value); // in the current UI language

    // The ASCII digits of `text` as Persian digits when `language` is "fa"; unchanged otherwise.
    static QString toLanguageDigits(QString text, const QString &language);

    // "#AARRGGBB", "#RRGGBB" or without "#"; six or seven characters mean fully opaque.
    // Throws std::invalid_argument for a text that is not hexadecimal.
    static QColor hexToColor(const QString &text);

    // The shortest decimal text that reads back to the same double, with ".0" on whole
    // numbers; exponent form from 1e21 and below 1e-6; "NaN", "Infinity", "-Infinity".
    static QString plainNumberText(double value);
};

// Whole-number text of an amount, fraction dropped toward zero, grouped by threes with ",":
// 1234567.9 -> "1,234,567", -123456 -> "-123,456".
QString toPrice(double value);

// The value for a window width: xl from 1280, lg from 1024, md from 768, sm from 640, each
// falling back to the next smaller class given, then to the default.
template <typename T>
T responsive(int width, T defaultValue, std::optional<T> sm = std::nullopt, std::optional<T> md = std::nullopt,
             std::optional<T> lg = std::nullopt, std::optional<T> xl = std::nullopt)
{
    if (width >= 1280 && xl)
        return *xl;
    if (width >= 1024 && lg)
        return *lg;
    if (width >= 768 && md)
        return *md;
    if (width >= 640 && sm)
        return *sm;
    return defaultValue;
}

// True for a text that is present and not empty.
inline bool hasValue(const std::optional<QString> &text)
{
    return text.has_value() && !text->isEmpty();
}

// The first element that passes `test`, or nullopt.
template <typename Container, typename Test>
auto firstWhereOrNull(const Container &items, Test test) -> std::optional<typename Container::value_type>
{
    for (const auto &item : items)
        if (test(item))
            return item;
    return std::nullopt;
}

} // namespace korvel
