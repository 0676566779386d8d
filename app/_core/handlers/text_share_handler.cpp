/*
 * Builds the localized plain-text summaries of a cheque group, an invoice group and the app
 * invitation, then puts them on the clipboard with a success toast. The public share methods take
 * the current time and pass it into chequeText or factorText. Those assemble their lines from the
 * S string table, amounts formatted in the default currency and Jalali dates. Both summaries build
 * their raas line through raasValue, which writes the date, the day count and a day word chosen by
 * comparing the raas moment with now. The invitation adds the store web page of the build's
 * source.
 */
#include "_core/handlers/text_share_handler.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <cmath>

#include "calculators/cheque_raas_calculator.h"
#include "calculators/factor_raas_calculator.h"
#include "_core/handlers/url_launcher_handler.h"
#include "global/korvel_global.h"
#include "global/raas_settings.h"
#include "utils/date_time_utils.h"
#include "utils/korvel_utils.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "generated/l10n.h"
#include "model/currency_enum.h"

namespace korvel {

namespace {

QString amount(double value)
{
    // The price text is followed by the full localized name of the user's default currency, so
    // every amount in a summary uses the same unit.
    return toPrice(value) + QLatin1Char(' ')
           + currencyLocalizedName(KorvelGlobal::instance()->defaultCurrency(), CurrencyForm::Full);
}

// Takes epoch milliseconds and formats them as a Jalali date without the weekday.
QString shortDate(qint64 ms) { return DateTimeUtils::getDateFormatWithoutDay(JalaliDate::fromMsecsSinceEpoch(ms)); }

// By the moment, not the calendar day: a raas at today's midnight has already begun, so once
// that midnight has passed it reads as a day before.
QString dayWord(qint64 headDate, qint64 nowMs)
{
    const S &s = S::current();
    // A strict comparison: a head date exactly equal to nowMs still reads as the plain day word.
    return headDate < nowMs ? s.dayBefore() : s.day();
}

QString raasValue(qint64 headDate, double dayCount, qint64 nowMs)
{
    const S &s = S::current();
    // Gives "<full Jalali date> : <day count> <day word>", with the day count in the app's decimal
    // format.
    return DateTimeUtils::getFullDateFormat(JalaliDate::fromMsecsSinceEpoch(headDate)) + QStringLiteral(" : ")
           + KorvelUtils::getDecimalFormat(dayCount) + QLatin1Char(' ') + dayWord(headDate, nowMs);
}

QString percentText(double percent)
{
    // A whole number prints without decimals, e.g. 12.0 gives "12", while 12.5 goes to
    // plainNumberText. The 1e15 bound keeps the cast within qint64.
    if (std::floor(percent) == percent && std::abs(percent) < 1e15)
        return QString::number(qint64(percent));
    return KorvelUtils::plainNumberText(percent);
}

void copyAndToast(QWidget *context, const QString &text, const QString &toast)
{
    // Without a clipboard the text is not copied, but the success toast is still shown.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    KorvelToast::showSuccessToast(context, toast);
}

} // namespace

QString TextShareHandler::_getRaasDate(const ChequeGroupListModel &group, qint64 nowMs)
{
    // This builds a second calculator from the group with the current cheque rounding setting, so
    // the raas line comes from it and not from the calculator passed to chequeText.
    const ChequeRaasCalculator calc(group, RaasSettings::chequeRoundType());
    return raasValue(calc.headDate(), calc.getDayCount(), nowMs);
}

QString TextShareHandler::_getFactorRaasDate(const FactorRaasCalculator &calc, qint64 nowMs)
{
    return raasValue(calc.headDate(), calc.getDayCount(), nowMs);
}

QString TextShareHandler::chequeText(const ChequeGroupListModel &group, const ChequeRaasCalculator &calc, qint64 nowMs)
{
    const S &s = S::current();
    // The same flag picks both the sum amount and the label of the closing line, "plus interest"
    // or "minus interest".
    const bool plus = KorvelGlobal::instance()->plusInterest();
    QString text = s.chequeCountWithValue(group.cheques.size());
    text += s.sumPriceWithValue(amount(calc.getPriceSum(plus)));
    text += s.raasDateWithValue(_getRaasDate(group, nowMs));
    // A shared offset date is printed only when it is present and nonzero. Otherwise the line
    // shows the label for differing offset dates.
    if (group.offsetDate && *group.offsetDate != 0)
        text += s.raasOffsetWithValue(shortDate(*group.offsetDate));
    else
        text += QLatin1Char('\n') + s.offsetDate() + QStringLiteral(" :  ") + s.diffrentOffsetDate();
    // A group without an interest percent prints "% 0".
    text += QLatin1Char('\n') + s.interestPercent() + QStringLiteral(" : % ") + percentText(group.interestPercent.value_or(0.0));
    text += QLatin1Char('\n') + s.interestPrice() + QStringLiteral(" : ") + amount(calc.interest());
    text += QLatin1Char('\n') + (plus ? s.sumPlusInterest() : s.sumMinusInterest()) + QStringLiteral(" : ")
            + amount(calc.getPriceSum(plus));
    text += QLatin1Char('\n') + s.chequesList() + QStringLiteral(" :");
    // Cheques are numbered from 1 in list order.
    qint64 n = 0;
    for (const CheckDetailsModel &cheque : group.cheques) {
        text += s.chequePriceWithIndexAndValue(++n, amount(cheque.price));
        text += QLatin1Char('\n') + s.chequeDate() + QStringLiteral(" : ") + shortDate(cheque.date);
        // Per-cheque offset dates appear only for advanced groups, where each cheque carries its
        // own.
        if (group.isAdvanced)
            text += s.chequeOffsetDateWithValue(shortDate(cheque.offsetDate));
    }
    return text;
}

QString TextShareHandler::factorText(const FactorGroupListModel &group, const FactorRaasCalculator &calc, qint64 nowMs)
{
    const S &s = S::current();
    // Unlike the cheque summary, the count line is built here from a label and a number rather
    // than a single formatted string.
    QString text = s.factorCount() + QStringLiteral(" :  ") + QString::number(group.invoices.size());
    text += s.sumPriceWithValue(amount(calc.priceSum()));
    text += s.raasDateWithValue(_getFactorRaasDate(calc, nowMs));
    text += QLatin1Char('\n') + s.factorList() + QStringLiteral(" :");
    qint64 n = 0;
    for (const InvoiceDetailsModel &row : group.invoices) {
        text += QLatin1Char('\n') + QString::number(++n) + QStringLiteral(" - ") + s.factorPrice() + QStringLiteral(" : ")
                + amount(row.price);
        text += QLatin1Char('\n') + s.factorDate() + QStringLiteral(" : ") + shortDate(row.date);
    }
    return text;
}

QString TextShareHandler::_getShareLink()
{
    auto *g = KorvelGlobal::instance();
    const QString id = g->packageName();
    // The build's source picks the store whose prefix is used. Any source not listed, the desktop
    // builds among them, gets the Google page.
    switch (g->appSourceKey()) {
    case AppSource::myket:
        return RatingHandler::storeWebPage(QStringLiteral("myket"), id).toString();
    case AppSource::bazaar:
        return RatingHandler::storeWebPage(QStringLiteral("bazaar"), id).toString();
    case AppSource::anardooni:
        return RatingHandler::storeWebPage(QStringLiteral("anardooni"), id).toString();
    default:
        return RatingHandler::storeWebPage(QStringLiteral("google"), id).toString();
    }
}

// The link part is empty when the store prefix is not configured, leaving the message and a
// trailing newline.
QString TextShareHandler::shareAppText() { return S::current().shareAppMessage() + QLatin1Char('\n') + _getShareLink(); }

void TextShareHandler::chequeTextShare(QWidget *context, const ChequeGroupListModel &group, const ChequeRaasCalculator &calc)
{
    // The clock is read at the moment of sharing, so the day word matches the time the text is
    // copied.
    copyAndToast(context, chequeText(group, calc, QDateTime::currentMSecsSinceEpoch()), S::current().textCoppied());
}

void TextShareHandler::factorTextShare(QWidget *context, const FactorGroupListModel &group, const FactorRaasCalculator &calc)
{
    copyAndToast(context, factorText(group, calc, QDateTime::currentMSecsSinceEpoch()), S::current().textCoppied());
}

void TextShareHandler::shareAppWithFriends(QWidget *context)
{
    copyAndToast(context, shareAppText(), S::current().clipboardShareSaved());
}

} // namespace korvel
