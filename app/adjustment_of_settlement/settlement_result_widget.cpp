/*
 * Shows the outcome of settling a cheque group against an invoice group. The constructor asks
 * SettlementCalculator::create for a calculator using the saved cheque rounding type and factor
 * options. On failure it shows only the title and the failure message. Otherwise it shows two
 * figure cards (raas distance and price difference), a percent editor, a coloured interest card,
 * and share and print buttons. Editing the percent goes through setInterest to refreshInterest.
 * Every text and action method checks _calculator first and yields empty, zero or false without
 * one.
 */
#include "adjustment_of_settlement/settlement_result_widget.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include "_zv_shared/widgets/app_scroll_area.h"
#include <QVBoxLayout>
#include <cmath>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/calculator_panel/numeric_profit_widget.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "global/raas_settings.h"
#include "model/currency_enum.h"
#include "print/print_entry.h"
#include "utils/date_time_utils.h"
#include "utils/korvel_utils.h"
#include "_zv_shared/core/display_texts.h"

namespace korvel {

namespace {

// The look's own colours, read when drawn so that a switch of the look reaches them.
QColor greenColour() { return baseTheme().primaryColor; }
QColor redColour() { return baseTheme().errorColor; }
QColor brownColour() { return baseTheme().amountColor; }

QString currency()
{
    // The full localized name of the app's default currency, appended after each amount.
    return currencyLocalizedName(KorvelGlobal::instance()->defaultCurrency(), CurrencyForm::Full);
}

// Whole amounts grouped by threes, the sign dropped.
QString groupedAbs(double value) { return toPrice(std::abs(value)); }

QString span(const QString &text, const QColor &color = {})
{
    // The text is escaped so characters such as < or & show literally in the rich-text interest
    // card. A default, invalid colour returns the escaped text with no span.
    const QString escaped = text.toHtmlEscaped();
    return color.isValid() ? QStringLiteral("<span style=\"color:%1\">%2</span>").arg(color.name(), escaped) : escaped;
}

// A tinted card of three lines: caption, the figure in colour, caption.
QWidget *figureCard(const QString &top, const QString &figure, const QString &bottom, const QColor &tint,
                    const QString &objectName, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(objectName);
    card->setMinimumHeight(110);
    QColor bg = tint;
    // The background is the tint at alpha 28 of 255, a faint wash of the figure's colour. HexArgb
    // keeps that alpha in the style sheet, which the plain colour name would drop.
    bg.setAlpha(28);
    card->setStyleSheet(QStringLiteral("QFrame#%1{background:%2;border-radius:12px;}")
                            .arg(objectName, bg.name(QColor::HexArgb)));
    auto *v = new QVBoxLayout(card);
    v->setContentsMargins(12, 10, 12, 10);
    AppTextOptions center;
    center.textAlign = Qt::AlignHCenter;
    v->addWidget(AppText::bodyMedium(top, center, card));
    AppTextOptions fig = center;
    // Only the middle line takes the tint, in bold, over the card's wash of the same colour.
    fig.style = appTheme().textStyle(AppTextEnum::titleMedium).withWeight(700).withColor(tint);
    auto *f = AppText::titleMedium(figure, fig, card);
    f->setObjectName(QStringLiteral("figure"));
    v->addWidget(f);
    v->addWidget(AppText::bodyMedium(bottom, center, card));
    return card;
}

} // namespace

SettlementResultWidget::SettlementResultWidget(ChequeGroupListModel chequeGroup, FactorGroupListModel factorGroup,
                                               QWidget *parent)
    : QWidget(parent), _chequeGroup(std::move(chequeGroup)), _factorGroup(std::move(factorGroup))
{
    setObjectName(QStringLiteral("settlementResultWidget"));
    const S &s = S::current();
    // A group without its own percent starts the editor at the app's default interest.
    _interest = _chequeGroup.interestPercent.value_or(KorvelGlobal::instance()->defaultInterest());
    auto created = SettlementCalculator::create(_chequeGroup, _factorGroup, RaasSettings::chequeRoundType(),
                                                RaasSettings::factorOptions());
    // On failure _calculator stays empty and _refusal keeps the message. Every later method tests
    // _calculator before using it.
    if (created.isFailure())
        _refusal = created.failure().message();
    else
        _calculator.emplace(created.value());

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new AppScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The sheet's own background shows through, in either look.
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    scroll->setWidget(content);
    content->setAutoFillBackground(false); // after setWidget, which turns it on
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(20, 16, 20, 16);
    col->setSpacing(14);

    AppTextOptions titleOptions;
    titleOptions.textAlign = Qt::AlignHCenter;
    auto *title = AppText::titleLarge(s.settlementResult(), titleOptions, content);
    title->setObjectName(QStringLiteral("title"));
    col->addWidget(title);

    if (!_calculator) {
        // No raas on one side: the calculator's reason, and nothing that would read as a figure.
        AppTextOptions o;
        o.textAlign = Qt::AlignHCenter;
        o.style = appTheme().textStyle(AppTextEnum::bodyMedium).withColor(redColour());
        auto *refusal = AppText::bodyMedium(_refusal, o, content);
        refusal->setObjectName(QStringLiteral("refusal"));
        col->addWidget(refusal);
        // Returning here means no figure cards, editor or buttons are created, so _interestCard
        // stays null.
        col->addStretch(1);
        return;
    }

    auto *cards = new QHBoxLayout();
    cards->setSpacing(12);
    // The first card holds the distance between the two raas dates and the second the price
    // difference, each with captions above and below.
    cards->addWidget(figureCard(s.chequesHead(), raasDateText(), s.isFactorsHead(), greenColour(), QStringLiteral("raasCard"), content), 1);
    cards->addWidget(figureCard(s.chequesPrice(), priceDifferenceText(), s.isFactorsPrice(), brownColour(),
                                QStringLiteral("amountCard"), content), 1);
    col->addLayout(cards);

    // Each change in the editor calls setInterest, which redraws the interest card with the new
    // percent.
    _rate = new NumericProfitWidget(_interest, [this](double v) { setInterest(v); }, content);
    _rate->setObjectName(QStringLiteral("rateEditor"));
    col->addWidget(_rate, 0, Qt::AlignHCenter);

    _interestCard = new QLabel(content);
    _interestCard->setObjectName(QStringLiteral("interestCard"));
    _interestCard->setTextFormat(Qt::RichText);
    _interestCard->setAlignment(Qt::AlignCenter);
    _interestCard->setWordWrap(true);
    _interestCard->setFont(appTheme().textStyle(AppTextEnum::titleSmall).font());
    col->addWidget(_interestCard);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    AppButtonOptions bo;
    bo.startIcon = new SvgIcon(QStringLiteral("Share"), 18);
    _share = AppButton::outlined([this] { onShare(); }, s.share(), bo, content);
    _share->setObjectName(QStringLiteral("shareButton"));
    buttons->addWidget(_share);
    AppButtonOptions po;
    po.startIcon = new SvgIcon(QStringLiteral("Printer"), 18);
    _print = AppButton::filled([this] { gotoPrint(); }, s.pdfExport(), po, content);
    _print->setObjectName(QStringLiteral("printButton"));
    buttons->addWidget(_print);
    buttons->addStretch(1);
    col->addLayout(buttons);
    col->addStretch(1);
    // The first fill of the interest card, which needs _interestCard to exist.
    refreshInterest();
}

void SettlementResultWidget::setInterest(double percent)
{
    _interest = percent;
    refreshInterest();
}

// Both figures are 0 when there is no calculator, so the print data still has numbers.
qint64 SettlementResultWidget::dayDifference() const { return _calculator ? _calculator->raasDayDifference() : 0; }

double SettlementResultWidget::calculatedInterest() const
{
    return _calculator ? _calculator->calculateInterest(_interest) : 0;
}

QString SettlementResultWidget::raasDateText(bool showSeparatorWord) const
{
    if (!_calculator)
        return {};
    const S &s = S::current();
    // The distance between the cheque and invoice raas dates, broken into Jalali parts, followed
    // by a blank.
    QString text = DisplayTexts::durationText(
                       KorvelUtils::jalaliDifferenceParts(_calculator->chequeRaasDate(), _calculator->factorRaasDate()))
                   + QLatin1Char(' ');
    if (showSeparatorWord) {
        const qint64 cheque = _calculator->chequeRaasCalculator().headDate();
        const qint64 factor = _calculator->factorRaasCalculator().headDate();
        // The cheque head date is compared with the invoice head date. For example, a cheque head
        // date earlier than the invoice one gives the "before" word.
        text += cheque < factor ? s.before() : cheque == factor ? s.equals() : s.after();
    }
    return text;
}

QString SettlementResultWidget::priceDifferenceText() const
{
    if (!_calculator)
        return {};
    const S &s = S::current();
    const PriceComparison comparison = _calculator->priceComparison();
    // Equal sums show only the word for equal. Otherwise the line is the grouped absolute
    // difference, the currency, then greater or less according to which side is larger.
    if (comparison == PriceComparison::equal)
        return s.equals();
    return groupedAbs(_calculator->priceDifference()) + QLatin1Char(' ') + currency() + QLatin1Char(' ')
           + (comparison == PriceComparison::chequeGreater ? s.greaterThan() : s.lessThan());
}

QString SettlementResultWidget::interestText() const
{
    if (!_calculator)
        return {};
    const S &s = S::current();
    const bool expedited = isExpedited();
    // This is the plain-text form of the interest card: two lines joined by a newline, with the
    // deduction word when expedited and the addition word otherwise.
    return s.interest() + QLatin1Char(' ') + (expedited ? s.expited() : s.late()) + QLatin1Char(' ')
           + NumericProfitWidget::percentText(_interest) + QStringLiteral(" % ") + s.forKey() + QLatin1Char('\n')
           + raasDateText(false) + s.equivalent() + QLatin1Char(' ') + groupedAbs(calculatedInterest()) + QLatin1Char(' ') + currency()
           + QLatin1Char(' ') + (expedited ? s.deduction() : s.addition());
}

void SettlementResultWidget::refreshInterest()
{
    // The null check on the card covers the refusal layout, where no card exists.
    if (!_interestCard || !_calculator)
        return;
    const S &s = S::current();
    const bool expedited = isExpedited();
    const QColor text = appTheme().colors().textPrimaryColor;
    // This is the same wording as interestText, with a <br/> in place of the newline and each
    // piece in its own colour. The expedited or late word is red when expedited and green
    // otherwise.
    const QString html = span(s.interest(), text)
                         + span(QLatin1Char(' ') + (expedited ? s.expited() : s.late()) + QLatin1Char(' '),
                                expedited ? redColour() : greenColour())
                         + span(NumericProfitWidget::percentText(_interest) + QStringLiteral(" % "), greenColour())
                         + span(s.forKey(), text) + QStringLiteral("<br/>") + span(raasDateText(false), greenColour())
                         // A blank after "equivalent to" keeps the amount from running into it.
                         + span(s.equivalent() + QLatin1Char(' '), text)
                         + span(groupedAbs(calculatedInterest()) + QLatin1Char(' ') + currency() + QLatin1Char(' '), brownColour())
                         + span(expedited ? s.deduction() : s.addition(), text);
    _interestCard->setText(html);
}

QString SettlementResultWidget::raasLine(const ChequeRaasCalculator &calc) const
{
    const S &s = S::current();
    // The head date as a full Jalali date, then the absolute day count. The unit word is "days
    // before" when the head date is earlier than now and "day" otherwise.
    return DateTimeUtils::getFullDateFormat(JalaliDate::fromMsecsSinceEpoch(calc.headDate())) + QStringLiteral(" : ")
           + KorvelUtils::getDecimalFormat(std::abs(calc.dayCount())) + QLatin1Char(' ')
           + (calc.headDate() < QDateTime::currentMSecsSinceEpoch() ? s.dayBefore() : s.day());
}

QString SettlementResultWidget::raasLine(const FactorRaasCalculator &calc) const
{
    const S &s = S::current();
    // This is the same line as the cheque overload, taken from the invoice-side calculator.
    return DateTimeUtils::getFullDateFormat(JalaliDate::fromMsecsSinceEpoch(calc.headDate())) + QStringLiteral(" : ")
           + KorvelUtils::getDecimalFormat(std::abs(calc.dayCount())) + QLatin1Char(' ')
           + (calc.headDate() < QDateTime::currentMSecsSinceEpoch() ? s.dayBefore() : s.day());
}

QString SettlementResultWidget::shareText() const
{
    if (!_calculator)
        return {};
    const S &s = S::current();
    const QString cur = currency();
    const ChequeRaasCalculator &cheque = _calculator->chequeRaasCalculator();
    const FactorRaasCalculator &factor = _calculator->factorRaasCalculator();
    QString text = s.chequeGroupInformation() + QLatin1Char('\n');
    text += s.chequeCountWithValue(_chequeGroup.cheques.size());
    text += s.sumPriceWithValue(toPrice(_calculator->chequeSum()) + QLatin1Char(' ') + cur);
    text += s.raasDateWithValue(raasLine(cheque));
    // An offset of 0 is treated like no offset, and both print the different-offset-date wording
    // instead of a date.
    if (_chequeGroup.offsetDate && *_chequeGroup.offsetDate != 0)
        text += s.raasOffsetWithValue(DateTimeUtils::getDateFormatWithoutDay(JalaliDate::fromMsecsSinceEpoch(*_chequeGroup.offsetDate)));
    else
        text += QLatin1Char('\n') + s.offsetDate() + QStringLiteral(" : ") + s.diffrentOffsetDate();
    text += QLatin1Char('\n') + s.interestPercent() + QStringLiteral(" : % ") + NumericProfitWidget::percentText(_interest);
    text += QLatin1Char('\n') + s.interestPrice() + QStringLiteral(" : ") + groupedAbs(calculatedInterest()) + QLatin1Char(' ') + cur;
    const bool plus = RaasSettings::plusInterest();
    // The sum with or without interest comes from a fresh ChequeRaasCalculator over the cheque
    // group with the saved rounding type, and the plusInterest setting chooses the wording.
    text += QLatin1Char('\n') + (plus ? s.sumPlusInterest() : s.sumMinusInterest()) + QStringLiteral(" : ")
            + toPrice(ChequeRaasCalculator(_chequeGroup, RaasSettings::chequeRoundType()).getPriceSum(plus))
            + QLatin1Char(' ') + cur;
    text += QStringLiteral("\n\n") + s.factorGroupInformation();
    text += QLatin1Char('\n') + s.factorCount() + QStringLiteral(" : ") + QString::number(_factorGroup.invoices.size());
    text += s.sumPriceWithValue(toPrice(_calculator->factorSum()) + QLatin1Char(' ') + cur);
    text += s.raasDateWithValue(raasLine(factor));
    text += s.calculateInterestWithSlash();
    // A cheque head date earlier than the invoice one picks the expedited share wording. Otherwise
    // the late wording is used.
    if (cheque.headDate() < factor.headDate())
        text += s.expitedShareContentWithInterestAndDaysAndPriceAndCurrency(_interest, raasDateText(),
                                                                            groupedAbs(calculatedInterest()), cur);
    else
        text += s.lateShareContentWithInterestAndDaysAndPriceAndCurrency(_interest, raasDateText(),
                                                                         toPrice(calculatedInterest()), cur);
    return text;
}

TemplateDataModel SettlementResultWidget::printData() const
{
    // The print template receives both group ids, the current percent, the computed interest and
    // the raas day difference.
    return TemplateDataModel::settlement(_chequeGroup.chequeGroupId, _factorGroup.factorGroupId, _interest,
                                         calculatedInterest(), dayDifference());
}

void SettlementResultWidget::onShare()
{
    if (!_calculator)
        return;
    // The whole share text goes to the system clipboard, and a success toast follows.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(shareText());
    KorvelToast::showSuccessToast(this, S::current().textCoppied());
}

bool SettlementResultWidget::gotoPrint()
{
    if (!_calculator)
        return false;
    // Opens the print templates of the settlement category with the current data and passes on
    // their result.
    return openPrintTemplates(this, QString::fromLatin1(print_category::settlement), printData());
}

} // namespace korvel
