/*
 * Orders and normalizes Persian text, measures Jalali date differences and formats numbers and
 * colours. normalizePersian folds letter variants and spacing into one form. persianCompare and
 * the sort keys then order normalized text by alphabet position first and by code unit second, and
 * appendPersianSortKey builds that same order as a key in one pass whenever the text allows it.
 * Number texts come from exact decimals or the shortest round-trip text from std::to_chars, with
 * Persian digits when the language is "fa".
 */
#include "utils/korvel_utils.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "utils/exact_decimal.h"
#include "utils/ui_language.h"
#include "utils/year_offsets.h"

namespace korvel {

namespace {

// The sort order of letters: a letter's position here decides before its code point does.
constexpr std::array<char16_t, 33> kPersianAlphabet = {
    0x0627, 0x0622, 0x0628, 0x067E, 0x062A, 0x062B, 0x062C, 0x0686, 0x062D, 0x062E, 0x062F,
    0x0630, 0x0631, 0x0632, 0x0698, 0x0633, 0x0634, 0x0635, 0x0636, 0x0637, 0x0638, 0x0639,
    0x063A, 0x0641, 0x0642, 0x06A9, 0x06AF, 0x0644, 0x0645, 0x0646, 0x0648, 0x0647, 0x06CC};

// Returns -1 for a character outside the alphabet, so such characters sort before every letter.
int alphabetIndex(char16_t c)
{
    for (size_t i = 0; i < kPersianAlphabet.size(); ++i)
        if (kPersianAlphabet[i] == c)
            return static_cast<int>(i);
    return -1;
}

} // namespace

qint64 KorvelUtils::get12OfDay(qint64 msecs)
{
    const LocalDay day = localDayOf(msecs);
    qint64 start = day.start;
    // When the day is not uniform, the offset in force at msecs itself is used.
    const int offset = day.uniform ? day.startOffset : QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime).offsetFromUtc();
    const YearOffsets year = localYearOffsets(day.date.year());
    // Adds an hour to the day's start when the offset matches neither the year's January nor its
    // July offset.
    if (offset != year.january && offset != year.july)
        start += 3600000;
    return start;
}

QString KorvelUtils::normalizePersian(const QString &text)
{
    QString s = text;
    // Folds each listed variant into one code point, so texts that differ only in these forms
    // compare equal.
    s.replace(QChar(0x0623), QChar(0x0627));
    s.replace(QChar(0x0625), QChar(0x0627));
    s.replace(QChar(0x0622), QChar(0x0627));
    s.replace(QChar(0x06C0), QChar(0x0647));
    s.replace(QChar(0x0629), QChar(0x0647));
    s.replace(QChar(0x0643), QChar(0x06A9));
    s.replace(QChar(0x064A), QChar(0x06CC));
    // Removes the zero-width non-joiner before spaces are collapsed, so spaces it separated merge
    // into one.
    s.remove(QChar(0x200C));
    static const QRegularExpression spaces(QStringLiteral("\\s+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    s.replace(spaces, QStringLiteral(" "));
    return s.trimmed();
}

int KorvelUtils::persianCompare(const QString &a, const QString &b)
{
    const QString x = normalizePersian(a);
    const QString y = normalizePersian(b);
    const qsizetype n = std::min(x.size(), y.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t cx = x.at(i).unicode();
        const char16_t cy = y.at(i).unicode();
        if (cx == cy)
            continue;
        const int ix = alphabetIndex(cx);
        const int iy = alphabetIndex(cy);
        // The first differing unit decides: alphabet position first, then code point. A text that
        // is a prefix of the other comes first.
        if (ix != iy)
            return ix < iy ? -1 : 1;
        // Both outside the alphabet: by code point.
        return cx < cy ? -1 : 1;
    }
    if (x.size() == y.size())
        return 0;
    return x.size() < y.size() ? -1 : 1;
}

namespace {

// One normalized code unit as a key unit: the alphabet position (0 outside the alphabet) above the
// code unit, so units compare as persianCompare compares characters.
char32_t sortUnit(char16_t c)
{
    // The alphabet position plus one sits above the 16-bit code unit, so characters outside the
    // alphabet get 0 there. Comparing the resulting u32strings then agrees with persianCompare,
    // including a prefix sorting first.
    return (char32_t(alphabetIndex(c) + 1) << 16) | c;
}

// Characters normalizePersian leaves alone except for the space (no other white space, nothing its
// white-space pattern or trimming could match, no surrogate).
bool isPlainForNormalizing(char16_t c)
{
    // Leaves out control characters, the space (handled apart), U+007F to U+00A0 (which includes
    // the no-break space), and everything from U+1680 on, where further spaces, the joiner
    // controls and surrogates lie.
    return (c >= 0x21 && c <= 0x7E) || (c >= 0xA1 && c < 0x1680);
}

} // namespace

std::u32string KorvelUtils::persianSortKey(const QString &text)
{
    std::u32string key;
    key.reserve(std::size_t(text.size()));
    appendPersianSortKey(text, key);
    return key;
}

void KorvelUtils::appendPersianSortKey(const QString &text, std::u32string &out)
{
    // Appends to out without clearing it. start marks where this text's key begins, so the fast
    // path can be undone.
    const std::size_t start = out.size();
    // The usual name: normalized here in one pass, the same as normalizePersian would.
    bool plain = true;
    for (const QChar ch : text) {
        char16_t c = ch.unicode();
        if (c == 0x200C)
            continue;
        if (c == u' ') {
            // Drops leading spaces and collapses runs of spaces, as the \s+ replacement and
            // trimming in normalizePersian would.
            if (out.size() > start && out.back() != sortUnit(u' '))
                out.push_back(sortUnit(u' '));
            continue;
        }
        // Any other character gives up the fast path. The partial key is discarded below.
        if (!isPlainForNormalizing(c)) {
            plain = false;
            break;
        }
        switch (c) {
        case 0x0623: case 0x0625: case 0x0622: c = 0x0627; break;
        case 0x06C0: case 0x0629: c = 0x0647; break;
        case 0x0643: c = 0x06A9; break;
        case 0x064A: c = 0x06CC; break;
        default: break;
        }
        out.push_back(sortUnit(c));
    }
    if (plain) {
        // A trailing space is removed, matching trimmed().
        if (out.size() > start && out.back() == sortUnit(u' '))
            out.pop_back();
        return;
    }
    // Rebuilds this text's part of the key from normalizePersian. Units outside the BMP appear as
    // their two surrogate halves.
    out.resize(start);
    const QString normalized = normalizePersian(text);
    for (const QChar ch : normalized)
        out.push_back(sortUnit(ch.unicode()));
}

JalaliSpan KorvelUtils::jalaliDifferenceParts(const JalaliDate &a, const JalaliDate &b)
{
    const JalaliDate &later = a > b ? a : b;
    const JalaliDate &earlier = a > b ? b : a;
    int years = later.year() - earlier.year();
    int months = later.month() - earlier.month();
    int days = later.day() - earlier.day();
    // Borrows the length of the month before the later date's month. For example, from 1402/07/10
    // to 1403/05/03: days -7 + 31 = 24 and months -2 - 1 = -3, then months -3 + 12 = 9 with years
    // 1 - 1 = 0.
    if (days < 0) {
        const int prevMonth = later.month() == 1 ? 12 : later.month() - 1;
        const int prevYear = later.month() == 1 ? later.year() - 1 : later.year();
        days += JalaliDate::monthLength(prevYear, prevMonth);
        months -= 1;
    }
    if (months < 0) {
        months += 12;
        years -= 1;
    }
    return {years, months, days};
}

QString KorvelUtils::calculateJalaliDifference(const JalaliDate &a, const JalaliDate &b)
{
    const auto [years, months, days] = jalaliDifferenceParts(a, b);
    QStringList parts;
    if (years > 0)
        parts << QString::number(years) + QStringLiteral(" سال");
    if (months > 0)
        parts << QString::number(months) + QStringLiteral(" ماه");
    if (days > 0)
        parts << QString::number(days) + QStringLiteral(" روز");
    // Zero parts are left out. Equal dates give the zero-days text.
    if (parts.isEmpty())
        return QStringLiteral("۰ روز");
    return parts.join(QStringLiteral(" و "));
}

QString KorvelUtils::getDecimalFormat(double value, const QString &language)
{
    const bool persian = language == QLatin1String("fa");
    const QString minus = persian ? QStringLiteral("\u200E\u2212") : QStringLiteral("-");
    const QString lrm = QStringLiteral("\u200E");
    if (std::isnan(value))
        return persian ? QStringLiteral("ناعدد") : QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? lrm + minus + QStringLiteral("∞") : QStringLiteral("∞");

    // Rounds the exact decimal, not the binary value. For example, 2.675 is exactly 2675/1000;
    // 267.5 rounds to the even 268, giving 2.68.
    const exact::DecimalDigits d = exact::toDecimalDigits(exact::fromDouble(value), 2);
    QString text = QString::fromStdString(d.whole);
    QString fraction = QString::fromStdString(d.fraction);
    // Trailing zeros are dropped: 3.10 prints as 3.1, and 5.00 prints as 5 with no separator.
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += (persian ? QStringLiteral("\u066B") : QStringLiteral(".")) + fraction;
    if (persian)
        text = toLanguageDigits(text, language);
    // A value that rounds to zero has negative false, so -0.001 prints as 0. The left-to-right
    // mark keeps the sign before the digits in right-to-left text.
    if (d.negative)
        text = lrm + minus + text;
    return text;
}

QString KorvelUtils::toLanguageDigits(QString text, const QString &language)
{
    if (language != QLatin1String("fa"))
        return text;
    for (QChar &c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            c = QChar(0x06F0 + (c.unicode() - u'0'));
    return text;
}

QString KorvelUtils::getDecimalFormat(double value)
{
    return getDecimalFormat(value, currentUiLanguage());
}

QColor KorvelUtils::hexToColor(const QString &text)
{
    QString hex = text;
    // A six-digit colour, with or without '#', gets an opaque alpha in front. For example,
    // "#336699" becomes "ff#336699", then "ff336699" once the first '#' is removed.
    if (hex.size() == 6 || hex.size() == 7)
        hex.prepend(QStringLiteral("ff"));
    const qsizetype hash = hex.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        hex.remove(hash, 1);
    bool ok = false;
    const qulonglong value = hex.toULongLong(&ok, 16);
    // Throws std::invalid_argument for text that does not parse as unsigned hexadecimal, for empty
    // text and for a leading sign.
    if (!ok || hex.isEmpty() || hex.startsWith(QLatin1Char('+')) || hex.startsWith(QLatin1Char('-')))
        throw std::invalid_argument("not a hexadecimal colour: " + text.toStdString());
    // Only the low 32 bits are kept as ARGB.
    return QColor::fromRgba(static_cast<QRgb>(value & 0xFFFFFFFFu));
}

QString KorvelUtils::plainNumberText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    const bool negative = sci.front() == '-';
    if (negative)
        sci.erase(0, 1);
    const size_t e = sci.find('e');
    std::string digits = sci.substr(0, e);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    int exponent = 0;
    const char *ep = sci.c_str() + e + 1;
    std::from_chars(ep + (*ep == '+' ? 1 : 0), sci.c_str() + sci.size(), exponent);

    std::string out;
    const double magnitude = std::fabs(value);
    // Magnitudes from 1e-6 to below 1e21 are written without an exponent; the rest use the form
    // "1.5e-7", with no zero padding of the exponent.
    if (magnitude >= 1e21 || magnitude < 1e-6) {
        out = digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        out += exponent < 0 ? "e-" : "e+";
        out += std::to_string(std::abs(exponent));
    } else if (exponent < 0) {
        // For example, 0.00123 is written "1.23e-03", which gives "0." followed by two zeros and
        // "123".
        out = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else {
        // For example, 1234.5 ("1.2345e+03") has 4 whole digits and gives "1234.5"; 100 ("1e+02")
        // is padded to "100.0".
        const size_t wholeDigits = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= wholeDigits)
            out = digits + std::string(wholeDigits - digits.size(), '0') + ".0";
        else
            out = digits.substr(0, wholeDigits) + "." + digits.substr(wholeDigits);
    }
    return QString::fromStdString((negative ? "-" : "") + out);
}

QString toPrice(double value)
{
    if (!std::isfinite(value))
        return KorvelUtils::plainNumberText(value);
    // The fraction is dropped exactly toward zero, so -0.5 gives 0 and prints with no sign.
    const mpz_class whole = exact::trunc(exact::fromDouble(value));
    const std::string digits = mpz_class(abs(whole)).get_str(10);
    std::string grouped;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        // A comma goes before each digit that leaves a multiple of three digits to its right. For
        // example, 1234567 gives "1,234,567".
        if (i > 0 && (n - i) % 3 == 0)
            grouped.push_back(',');
        grouped.push_back(digits[i]);
    }
    return QString::fromStdString((sgn(whole) < 0 ? "-" : "") + grouped);
}

} // namespace korvel
