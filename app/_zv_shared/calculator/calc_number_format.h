#pragma once
// A decimal number format bound to a language: its digits and separators, grouping by thousands
// and a maximum number of fraction digits. The calculator shows and reads its numbers through it.
#include <QString>

namespace korvel {

class CalcNumberFormat {
public:
    // The decimal pattern of `language` ("fa": Persian digits, "٫" and "٬", the minus sign
    // U+200E U+2212) with at most `maxFractionDigits` fraction digits.
    CalcNumberFormat(const QString &language, int maxFractionDigits);

    // The default format: the current UI language, at most six fraction digits.
    static CalcNumberFormat defaultFormat();
    static CalcNumberFormat defaultFormat(const QString &language) { return {language, 6}; }
    // Locale "en": "," groups, "." decimal point, at most three fraction digits.
    static CalcNumberFormat english() { return {QStringLiteral("en"), 3}; }

    QString format(double value) const;
    // Group separators are skipped, the format's digits and Latin digits accepted. NaN when the
    // text is not a number in this format.
    double parse(const QString &text) const;
    // A single digit 0-9 in the format's digits.
    QString formatDigit(int digit) const;

    const QString &language() const { return _language; }
    QChar zeroDigit() const { return _zeroDigit; }
    QChar decimalSeparator() const { return _decimalSeparator; }
    QChar groupSeparator() const { return _groupSeparator; }
    const QString &minusSign() const { return _minusSign; }
    const QString &nanText() const { return _nanText; }
    const QString &infinityText() const { return _infinityText; }
    int maxFractionDigits() const { return _maxFractionDigits; }

private:
    QString _language;
    QChar _zeroDigit;
    QChar _decimalSeparator;
    QChar _groupSeparator;
    QString _minusSign;
    QString _nanText;
    QString _infinityText;
    int _maxFractionDigits;
};

} // namespace korvel
