/*
 * Builds the loan page and keeps its three result lines in step with its inputs. The page has an
 * app bar with a Share action and one scrolling column below it. The column holds a bordered input
 * block (amount, rate, months) and a bordered result block of three rows. Each input callback
 * writes its value into the LoanState and calls recalculate, which replaces the LoanCalculator
 * result and rewrites the three value texts. Copy and share build their text from the same
 * formatters, put it on the clipboard and confirm with a toast.
 */
#include "loan/loan_screen.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QPainter>
#include "_zv_shared/widgets/app_scroll_area.h"
#include <QVBoxLayout>
#include <cmath>

#include "global/korvel_global.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "utils/korvel_utils.h"
#include "_zv_shared/calculator_panel/korvel_calculator_field.h"
#include "_zv_shared/calculator_panel/numeric_profit_widget.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/border_widget.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "_zv_shared/widgets/kit_environment.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "_zv_shared/calculator_panel/kit_glyph_icon.h"
#include "generated/l10n.h"
#include "model/currency_enum.h"

namespace korvel {

namespace {

// The dotted leader between a result's label and its value.
class DottedLine : public QWidget {
public:
    using QWidget::QWidget;
    // The row gives this leader stretch 1, so the hint only sets its width when there is no spare
    // room.
    QSize sizeHint() const override { return {40, 8}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The dash pattern is 2 units on and 2 off. The line sits at mid-height (y = 4 for the
        // hinted height of 8) and is inset 4 pixels at each end so it stays clear of the label and
        // the value.
        QPen pen(appTheme().dividerColor(), 1);
        pen.setDashPattern({2, 2});
        p.setPen(pen);
        const int y = height() / 2;
        p.drawLine(4, y, width() - 4, y);
    }
};

// Gives every input and result label the same bodyMedium style.
AppText *label(const QString &text, QWidget *parent)
{
    AppTextOptions o;
    o.type = AppTextEnum::bodyMedium;
    return new AppText(text, o, parent);
}

} // namespace

// A non-empty name from KitEnvironment takes precedence; otherwise the localized name of the
// global default currency is used. Each formatted text calls this, so the current value is read
// every time.
QString LoanScreen::currencyName()
{
    const QString hooked = KitEnvironment::currencyName();
    if (!hooked.isEmpty())
        return hooked;
    return currencyLocalizedName(KorvelGlobal::instance()->defaultCurrency());
}

LoanScreen::LoanScreen(QWidget *parent) : LoanScreen(nullptr, parent) {}

// Without a given state, the page creates its own LoanState parented to itself, so the state is
// deleted with the page. A given state is used as it is and is not parented here.
LoanScreen::LoanScreen(LoanState *state, QWidget *parent) : QWidget(parent), _state(state ? state : new LoanState(this))
{
    setObjectName(QStringLiteral("loanScreen"));
    const S &s = S::current();
    const AppTheme &t = appTheme();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // App bar: the title and one Share action, an outlined button with the Share icon (a second
    // icon-only copy of the same action beside it read as two different shares).
    CustomAppBarOptions bar;
    bar.title = s.calculateLoan();
    AppButtonOptions shareOptions;
    shareOptions.type = ButtonType::outlined;
    if (kitIconExists(QStringLiteral("Share")))
        shareOptions.startIcon = new SvgIcon(QStringLiteral("Share"), 18, t.colors().primaryColor);
    auto *shareButton = new AppButton([this] { share(); }, s.share(), shareOptions);
    shareButton->setObjectName(QStringLiteral("share"));
    _shareButton = shareButton;
    bar.actions = {shareButton};
    outer->addWidget(new CustomAppBar(bar, this));

    // The page scrolls as a whole.
    auto *scroll = new AppScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *page = new QWidget(scroll);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(12);

    column->addWidget(AppText::titleMedium(s.loanInformation(), {}, page));
    auto *inputs = new QWidget;
    auto *iv = new QVBoxLayout(inputs);
    iv->setSpacing(8);
    iv->addWidget(label(s.loanPriceWithCurrency(currencyName()), inputs));
    KorvelCalculatorFieldOptions amount;
    // The fields open on the stored values, so a page built over a kept state shows what the user
    // last entered.
    amount.value = _state->amount;
    amount.showAsDecimal = false;
    amount.autoShow = false;
    amount.onChanged = [this](std::optional<double> v) { setAmount(v); };
    _amountField = new KorvelCalculatorField(amount, inputs);
    _amountField->setObjectName(QStringLiteral("amount"));
    iv->addWidget(_amountField);
    iv->addWidget(label(s.salaryInterest(), inputs));
    _rateControl = new NumericProfitWidget(_state->rate, [this](double v) { setRate(v); }, inputs);
    iv->addWidget(_rateControl);
    iv->addSpacing(8);
    iv->addWidget(label(s.loanPeriod(), inputs));
    // The months options are a copy of the amount options, so both fields share the same display
    // settings. Only the starting value and the callback differ, so each field writes its own part
    // of the state.
    KorvelCalculatorFieldOptions months = amount;
    months.value = _state->months;
    months.onChanged = [this](std::optional<double> v) { setMonths(v); };
    _monthsField = new KorvelCalculatorField(months, inputs);
    _monthsField->setObjectName(QStringLiteral("months"));
    iv->addWidget(_monthsField);
    column->addWidget(new BorderWidget(inputs, page));

    column->addSpacing(8);
    column->addWidget(AppText::titleMedium(s.loanResult(), {}, page));
    auto *results = new QWidget;
    auto *rv = new QVBoxLayout(results);
    // The order is 0 instalment, 1 interest, 2 total. redrawResult and copyRow use the same
    // indices.
    const QString labels[3] = {s.installmentPrice(), s.wholeInterest(), s.wholeInterestAndPrice()};
    for (int i = 0; i < 3; ++i) {
        auto *row = new QHBoxLayout;
        row->addWidget(label(labels[i], results));
        row->addWidget(new DottedLine(results), 1);
        AppTextOptions vo;
        vo.style = t.textStyle(AppTextEnum::titleSmall).withWeight(700);
        _values[i] = new AppText(QString(), vo, results);
        _values[i]->setObjectName(QStringLiteral("result%1").arg(i));
        row->addWidget(_values[i]);
        SvgIconButton::Options co;
        co.size = 16;
        co.padding = QMargins(6, 6, 6, 6);
        // The row index i is captured by value, so each copy button copies its own row.
        auto *copy = new SvgIconButton(QStringLiteral("Copy"), [this, i] { copyRow(i); }, co, results);
        copy->setObjectName(QStringLiteral("copy%1").arg(i));
        _copy[i] = copy;
        row->addWidget(copy);
        rv->addLayout(row);
    }
    column->addWidget(new BorderWidget(results, page));
    column->addStretch(1);
    scroll->setWidget(page);
    outer->addWidget(scroll, 1);
    // A new state has no result yet, so each row starts as "0 " followed by the currency name.
    redrawResult();
}

void LoanScreen::setAmount(std::optional<double> amount)
{
    // An emptied field sets the amount to 0 rather than keeping the previous value.
    _state->amount = amount.value_or(0);
    recalculate();
}

void LoanScreen::setRate(double rate)
{
    _state->rate = rate;
    recalculate();
}

void LoanScreen::setMonths(std::optional<double> months)
{
    _state->months = months.value_or(0);
    recalculate();
}

// Every input change rebuilds the result at once; the month count drops its fraction.
void LoanScreen::recalculate()
{
    // The month count is truncated before it reaches the calculator: 12.7 gives 12, and NaN or
    // infinity gives 0. Once any input has changed, a result always exists, even when every input
    // is 0.
    const qint64 months = std::isfinite(_state->months) ? qint64(std::trunc(_state->months)) : 0;
    _state->result.emplace(months, _state->amount, _state->rate);
    redrawResult();
}

// Formats a value as toPrice text, a space and the currency name, for example "9,455,960 Rial".
QString LoanScreen::rowText(double value) const { return toPrice(value) + QLatin1Char(' ') + currencyName(); }

// Before the first input change there is no result, so each of these three texts formats 0.
QString LoanScreen::installmentText() const { return rowText(_state->result ? _state->result->installment() : 0); }
QString LoanScreen::profitText() const { return rowText(_state->result ? _state->result->profit() : 0); }
QString LoanScreen::finalPriceText() const { return rowText(_state->result ? _state->result->finalPrice() : 0); }

void LoanScreen::redrawResult()
{
    _values[0]->setText(installmentText());
    _values[1]->setText(profitText());
    _values[2]->setText(finalPriceText());
}

void LoanScreen::copyRow(int row)
{
    const S &s = S::current();
    const QString labels[3] = {s.installmentPrice(), s.wholeInterest(), s.wholeInterestAndPrice()};
    const QString values[3] = {installmentText(), profitText(), finalPriceText()};
    // The copied line is the label, " : " and that row's formatted value, taken from the same
    // index in both arrays.
    QApplication::clipboard()->setText(labels[row] + QStringLiteral(" : ") + values[row]);
    KorvelToast::showSuccessToast(this, s.textCoppied());
}

std::optional<QString> LoanScreen::shareText() const
{
    // A result exists only after some input has changed, so there is nothing to share before that.
    if (!_state->result)
        return std::nullopt;
    const S &s = S::current();
    const QString currency = currencyName();
    // The amount and rate come from the state, but the period comes from the result, so it is the
    // truncated month count.
    QString text = s.loanPriceWithValueAndCurrency(toPrice(_state->amount), currency);
    text += QLatin1Char('\n') + s.salaryInterest() + QStringLiteral(" : ") + NumericProfitWidget::percentText(_state->rate) +
            QLatin1Char('%');
    text += s.loanPeriodWithMonth(_state->result->months()) + QLatin1Char('\n');
    text += s.installmentWithPriceAndCurrency(toPrice(_state->result->installment()), currency);
    text += s.loanInterestWithValueAndCurrency(toPrice(_state->result->profit()), currency);
    text += s.loanFinalPriceWithValueAndCurrency(toPrice(_state->result->finalPrice()), currency);
    return text;
}

void LoanScreen::share()
{
    const std::optional<QString> text = shareText();
    // The error toast takes the place of copying; when there is a result, the full summary
    // replaces the clipboard text.
    if (!text) {
        KorvelToast::showErrorToast(this, S::current().invalidInformation());
        return;
    }
    QApplication::clipboard()->setText(*text);
    KorvelToast::showSuccessToast(this, S::current().textCoppied());
}

} // namespace korvel
