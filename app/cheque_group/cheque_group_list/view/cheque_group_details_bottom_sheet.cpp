/*
 * Builds the details sheet for one cheque group, plus the static text helpers that the sheet and
 * its clipboard share both use. The constructor makes one ChequeRaasCalculator from the group and
 * the current rounding setting, then lays out a scrollable page: the name, a raas box and a total
 * box, a panel of label-to-value rows joined by dotted leaders, and the action buttons. Print and
 * Delete close the sheet through closeThen before their action runs, while Edit calls its action
 * with the sheet still open. Share rebuilds the same figures as text, closes the sheet, copies the
 * text and shows a toast.
 */
#include "cheque_group/cheque_group_list/view/cheque_group_details_bottom_sheet.h"

#include "_zv_shared/image_picker/media_thumbnail.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/calculator_panel/kit_glyph_icon.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_scroll_bar.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "calculators/cheque_raas_calculator.h"
#include "cheque_group/cheque_group_list/view/cheque_group_row.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "global/raas_settings.h"
#include "model/currency_enum.h"
#include "utils/date_time_utils.h"
#include "utils/jalali_date.h"
#include "utils/korvel_utils.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include "_zv_shared/widgets/app_scroll_area.h"
#include <QVBoxLayout>
#include <cmath>

namespace korvel {

namespace {

// The default currency is read again on every call, so the text follows that setting as it is at
// build or share time.
QString currency() { return currencyLocalizedName(KorvelGlobal::instance()->defaultCurrency()); }
QString amountWithCurrency(double v) { return ChequeGroupRow::amountText(v) + QLatin1Char(' ') + currency(); }
// Both helpers turn epoch milliseconds into a Jalali date; they differ only in which DateTimeUtils
// format they apply.
QString shortDate(qint64 ms) { return DateTimeUtils::getDateFormatWithoutDay(JalaliDate::fromMsecsSinceEpoch(ms)); }
QString fullDate(qint64 ms) { return DateTimeUtils::getFullDateFormat(JalaliDate::fromMsecsSinceEpoch(ms)); }

// Draws the dashed leader that stretches between a row's label and its value; it is a horizontal
// line at half height, inset 4 pixels at each end.
class Dotted : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {24, 8}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QPen pen(appTheme().dividerColor(), 1);
        // Dash lengths are in pen widths, so at width 1 this gives 2-pixel dashes with 2-pixel
        // gaps.
        pen.setDashPattern({2, 2});
        p.setPen(pen);
        p.drawLine(4, height() / 2, width() - 4, height() / 2);
    }
};

// A rounded box in the look's card colour.
class Box : public QWidget {
public:
    explicit Box(QWidget *parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(appTheme().dividerColor(), 1));
        p.setBrush(appTheme().colors().surfaceVariantColor);
        // The half-pixel inset puts the 1-pixel antialiased border on whole pixels inside the
        // widget, so its edges are not half clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

// Makes an AppText of the given type, centred horizontally, for the two summary boxes.
AppText *centred(AppTextEnum type, const QString &text, QWidget *parent)
{
    AppTextOptions o;
    o.type = type;
    o.textAlign = Qt::AlignHCenter;
    return new AppText(text, o, parent);
}

} // namespace

// The sign of the day difference picks the word, and the number is its absolute value, or empty at
// zero. For n = -3 the result is "(3 " + dayBefore + ")"; for n = 0 it is "( " + today + ")",
// where the space stays because the number is empty.
QString ChequeGroupDetailsBottomSheet::diffFromNow(qint64 headDateMs, const QDate &today)
{
    const S &s = S::current();
    const qint64 n = ChequeGroupRow::dayDifference(headDateMs, today);
    const QString number = n == 0 ? QString() : QString::number(n < 0 ? -n : n);
    return QLatin1Char('(') + number + QLatin1Char(' ') + (n < 0 ? s.dayBefore() : n == 0 ? s.today() : s.dayNext()) +
           QLatin1Char(')');
}

// Same scheme as diffFromNow with no brackets: a negative count uses dayUntilOffset, a positive
// one dayAfterOffset, and zero uses equalToOffset after a lone space. For -12.5 the result is the
// decimal-formatted 12.5, a space, then dayUntilOffset.
QString ChequeGroupDetailsBottomSheet::diffFromOffset(double d)
{
    const S &s = S::current();
    const QString number = d == 0 ? QString() : KorvelUtils::getDecimalFormat(std::abs(d));
    return number + QLatin1Char(' ') + (d < 0 ? s.dayUntilOffset() : d > 0 ? s.dayAfterOffset() : s.equalToOffset());
}

// Builds the text from its own calculator, using the same rounding setting as the sheet. Both the
// "sum" line and the final total line use getPriceSum(plus).
QString ChequeGroupDetailsBottomSheet::shareText(const ChequeGroupListModel &g, const QDate &today, bool plus)
{
    const S &s = S::current();
    const ChequeRaasCalculator calc(g, RaasSettings::chequeRoundType());
    // A raas date is shown only when the calculator has one and the group has at least one cheque;
    // otherwise "-" is shown.
    const bool hasRaas = calc.hasRaas() && !g.cheques.isEmpty();
    const double total = calc.getPriceSum(plus);
    QString text = s.chequeCountWithValue(g.cheques.size());
    text += s.sumPriceWithValue(amountWithCurrency(total));
    text += s.raasDateWithValue(hasRaas ? shortDate(calc.headDate()) + QStringLiteral(" - ") + diffFromNow(calc.headDate(), today)
                                        : QStringLiteral("-"));
    // A single offset date is listed only for a group that is not advanced and has a non-zero
    // group offset. Every other group gets the "different offset date" wording instead.
    if (g.offsetDate && *g.offsetDate != 0 && !g.isAdvanced)
        text += s.raasOffsetWithValue(shortDate(*g.offsetDate));
    else
        text += QLatin1Char('\n') + s.offsetDate() + QStringLiteral(" :  ") + s.diffrentOffsetDate();
    text += QLatin1Char('\n') + s.interestPercent() + QStringLiteral(" : % ") +
            ChequeGroupRow::rateText(g.interestPercent.value_or(0));
    text += QLatin1Char('\n') + s.interestPrice() + QStringLiteral(" : ") + ChequeGroupRow::amountText(calc.interest()) +
            QLatin1Char(' ') + currency();
    text += QLatin1Char('\n') + (plus ? s.sumPlusInterest() : s.sumMinusInterest()) + QStringLiteral(" : ") +
            amountWithCurrency(total);
    text += QLatin1Char('\n') + s.chequesList() + QStringLiteral(" :");
    // Cheques are numbered from 1 by the pre-increment.
    qint64 n = 0;
    for (const auto &c : g.cheques) {
        text += s.chequePriceWithIndexAndValue(++n, amountWithCurrency(c.price));
        text += QLatin1Char('\n') + s.chequeDate() + QStringLiteral(" : ") + shortDate(c.date);
        // Only advanced groups carry an offset on each cheque; a zero offset prints "-".
        if (g.isAdvanced)
            text += s.chequeOffsetDateWithValue(c.offsetDate ? shortDate(c.offsetDate) : QStringLiteral("-"));
    }
    return text;
}

// The group is moved in and kept; every figure below comes from it and from the one calculator
// built here.
ChequeGroupDetailsBottomSheet::ChequeGroupDetailsBottomSheet(ChequeGroupListModel chequeGroup, Action onEdit,
                                                             Action onDelete, Action onPrint, QWidget *parent)
    : GroupDetailsSheetBase(parent), _group(std::move(chequeGroup)), _onEdit(std::move(onEdit)), _onDelete(std::move(onDelete)),
      _onPrint(std::move(onPrint))
{
    setObjectName(QStringLiteral("chequeGroupDetails"));
    const S &s = S::current();
    const AppTheme &t = appTheme();
    // Read once, so the interest row and the total row agree on adding or subtracting the
    // interest.
    const bool plus = RaasSettings::plusInterest();
    const ChequeRaasCalculator calc(_group, RaasSettings::chequeRoundType());
    const bool hasRaas = calc.hasRaas() && !_group.cheques.isEmpty();
    const QDate today = QDate::currentDate();

    // The page sits in a scroll area with widgetResizable set, so the page follows the viewport's
    // width. The area reaches this layout wrapped in an AppScrollBar.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new AppScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *page = new QWidget(scroll);
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(20, 16, 20, 16);
    col->setSpacing(12);

    AppTextOptions to;
    to.maxLines = 3;
    // The group name wraps to at most three lines.
    auto *name = AppText::titleLarge(_group.name, to, page);
    name->setObjectName(QStringLiteral("name"));
    col->addWidget(name);

    // Raas box and total box, equal widths.
    auto *boxes = new QHBoxLayout;
    boxes->setSpacing(12);
    auto *raasBox = new Box(page);
    auto *rv = new QVBoxLayout(raasBox);
    rv->setContentsMargins(12, 10, 12, 10);
    rv->addWidget(centred(AppTextEnum::labelLarge, s.raasDate(), raasBox));
    auto *raasLine = centred(AppTextEnum::titleMedium,
        hasRaas ? shortDate(calc.headDate()) + QStringLiteral(" - ") + diffFromNow(calc.headDate(), today) : QStringLiteral("-"),
        raasBox);
    raasLine->setObjectName(QStringLiteral("raasLine"));
    rv->addWidget(raasLine);
    auto *dayLine = centred(AppTextEnum::bodySmall, hasRaas ? diffFromOffset(calc.dayCount()) : QStringLiteral("-"), raasBox);
    dayLine->setObjectName(QStringLiteral("dayCountLine"));
    rv->addWidget(dayLine);
    // Both boxes get stretch factor 1, which gives them equal widths.
    boxes->addWidget(raasBox, 1);
    auto *sumBox = new Box(page);
    auto *sv = new QVBoxLayout(sumBox);
    sv->setContentsMargins(12, 10, 12, 10);
    sv->addWidget(centred(AppTextEnum::labelLarge, s.chequesSum(), sumBox));
    auto *sumLine = centred(AppTextEnum::titleMedium, amountWithCurrency(calc.priceSum()), sumBox);
    sumLine->setObjectName(QStringLiteral("sumLine"));
    sv->addWidget(sumLine);
    // The total box has two lines against the raas box's three; the stretch keeps its text at the
    // top.
    sv->addStretch(1);
    boxes->addWidget(sumBox, 1);
    col->addLayout(boxes);

    // The panel of label … value rows.
    auto *panel = new Box(page);
    auto *pv = new QVBoxLayout(panel);
    pv->setContentsMargins(14, 10, 14, 10);
    pv->setSpacing(8);
    // Each row is label, leader, value. The object name goes on the value widget so a row can be
    // found by its name.
    auto addRow = [&](const QString &objectName, const QString &label, QWidget *value) {
        auto *row = new QHBoxLayout;
        row->addWidget(AppText::bodyMedium(label, {}, panel));
        row->addWidget(new Dotted(panel), 1);
        value->setObjectName(objectName);
        row->addWidget(value);
        pv->addLayout(row);
    };
    auto valueText = [&](const QString &text) {
        AppTextOptions vo;
        vo.style = t.textStyle(AppTextEnum::titleSmall).withWeight(700);
        return new AppText(text, vo, panel);
    };
    if (!_group.payee.isEmpty())
        addRow(QStringLiteral("payeeRow"), s.payee(), valueText(_group.payee));
    if (_group.offsetDate && *_group.offsetDate != 0 && !_group.isAdvanced)
        addRow(QStringLiteral("offsetRow"), s.offsetDate(), valueText(fullDate(*_group.offsetDate)));
    addRow(QStringLiteral("countRow"), s.chequeCount(), valueText(s.chequesWithCount(_group.cheques.size())));
    addRow(QStringLiteral("rateRow"), s.interestPercent(),
           valueText(QStringLiteral("% ") + ChequeGroupRow::rateText(_group.interestPercent.value_or(0))));
    // The amount is shown as an absolute value, with " - " before the currency when it is
    // negative. For -1500 that is amountText(1500) + " - " + the currency.
    const double interest = calc.interest();
    addRow(QStringLiteral("interestRow"), s.interestPrice(),
           valueText(ChequeGroupRow::amountText(std::abs(interest)) + (interest < 0 ? QStringLiteral(" - ") : QStringLiteral(" ")) +
                     currency()));
    addRow(QStringLiteral("totalRow"), plus ? s.sumPlusInterest() : s.sumMinusInterest(),
           valueText(amountWithCurrency(calc.getPriceSum(plus))));
    // The attached media appears as a 35-pixel thumbnail.
    if (_group.media)
        addRow(QStringLiteral("imageRow"), s.attachedImage(), new MediaThumbnail(_group.media, 35, true, panel));
    if (!_group.description.isEmpty()) {
        pv->addWidget(AppText::labelLarge(s.description(), {}, panel));
        auto *d = AppText::bodyMedium(_group.description, {}, panel);
        d->setObjectName(QStringLiteral("description"));
        pv->addWidget(d);
    }
    col->addWidget(panel);

    // Edit, Print, Delete; then Share.
    auto iconOf = [&](const QString &name, const QColor &c) -> QWidget * {
        return kitIconExists(name) ? new SvgIcon(name, 18, c) : nullptr;
    };
    AppButtonOptions eo;
    eo.type = ButtonType::outlined;
    eo.startIcon = iconOf(QStringLiteral("Edit"), t.colors().primaryColor);
    // Edit runs with the sheet still open; Print and Delete below close it first through
    // closeThen.
    auto *edit = new AppButton([this] { if (_onEdit) _onEdit(); }, s.edit(), eo, page);
    edit->setObjectName(QStringLiteral("edit"));
    AppButtonOptions po;
    po.type = ButtonType::outlined;
    po.startIcon = iconOf(QStringLiteral("Printer"), t.colors().primaryColor);
    auto *print = new AppButton([this] { closeThen(_onPrint); }, s.pdfExport(), po, page);
    print->setObjectName(QStringLiteral("print"));
    AppButtonOptions dopt;
    dopt.type = ButtonType::outlined;
    dopt.startIcon = iconOf(QStringLiteral("Trash"), t.colors().errorColor);
    dopt.textStyle = t.textStyle(AppTextEnum::titleMedium).withColor(t.colors().errorColor);
    dopt.borderColor = t.colors().errorColor;
    auto *del = new AppButton([this] { closeThen(_onDelete); }, s.delete_(), dopt, page);
    del->setObjectName(QStringLiteral("delete"));
    AppButtonOptions so;
    so.type = ButtonType::flat;
    so.startIcon = iconOf(QStringLiteral("Share"), t.colors().primaryColor);
    auto *share = new AppButton([this] { onTextShare(); }, s.shareText(), so, page);
    share->setObjectName(QStringLiteral("share"));
    addActionRows(col, edit, print, del, share);
    col->addStretch(1);
    scroll->setWidget(page);
    // The page lies on the look's own background.
    scroll->viewport()->setAutoFillBackground(false);
    page->setAutoFillBackground(false);
    outer->addWidget(new AppScrollBar(scroll));
}

// The window is taken before closing, so the toast still has a parent after the sheet goes.
// closeThen({}) closes with no follow-up action, and the text is built from _group before the
// close.
void ChequeGroupDetailsBottomSheet::onTextShare()
{
    QWidget *context = window();
    const QString text = shareText(_group, QDate::currentDate(), RaasSettings::plusInterest());
    closeThen({});
    if (QClipboard *c = QGuiApplication::clipboard())
        c->setText(text);
    KorvelToast::showSuccessToast(context, S::current().textCoppied());
}

} // namespace korvel
