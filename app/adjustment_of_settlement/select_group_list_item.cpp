/*
 * Builds the cards of the full-window pickers. A base card lays out an icon, the name with its
 * colour tag, a second line that shrinks its font to fit and an optional third line. Below them
 * sits a bottom row of icons, the raas chip and the total chip. The cheque and invoice cards work
 * out their lines and totals with their own calculators and hand them to build. On a card, a left
 * release on the raas chip switches between the date and its distance from today, one on the total
 * chip copies the total, and one anywhere else calls the tap callback with the card's uuid.
 */
#include "adjustment_of_settlement/select_group_list_item.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/calculator_panel/numeric_profit_widget.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/kit_environment.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "adjustment_of_settlement/select_group_grid_base.h"
#include "calculators/cheque_raas_calculator.h"
#include "calculators/factor_raas_calculator.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "global/raas_settings.h"
#include "model/currency_enum.h"
#include "utils/date_time_utils.h"
#include "utils/jalali_date.h"
#include "utils/korvel_utils.h"

namespace korvel {

namespace {
// The look's own colours, read when drawn so that a switch of the look reaches them.
QColor greenColour() { return baseTheme().primaryColor; }
QColor brownColour() { return baseTheme().amountColor; }

QString liveCurrency()
{
    // An empty hooked name falls back to the localized name of the default currency, matching what
    // the grid shows.
    const QString hooked = KitEnvironment::currencyName();
    return hooked.isEmpty() ? currencyLocalizedName(KorvelGlobal::instance()->defaultCurrency()) : hooked;
}

QString storedCurrency()
{
    // The copied total uses the full form of the default currency's name rather than the hooked
    // name the chips show.
    return currencyLocalizedName(KorvelGlobal::instance()->defaultCurrency(), CurrencyForm::Full);
}

// A rounded chip tinted with one colour: its text, then a kit icon in the same colour.
class IconChip : public QLabel {
public:
    static constexpr int iconSize = 14;
    // Keeps the icon name and the tint from creation; both are read on every paint.
    IconChip(const QString &icon, const QColor &tint, QWidget *parent) : QLabel(parent), _icon(icon), _tint(tint) {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        QPainter p(this);
        // The icon sits 8 px from the end edge, which is the left edge in right-to-left text; in
        // left-to-right a 120 px chip puts it at x = 98.
        const int x = layoutDirection() == Qt::RightToLeft ? 8 : width() - 8 - iconSize;
        // Rendered at the widget's device pixel ratio, so the icon stays sharp on scaled screens.
        const QPixmap pm = KitAssets::renderSvg(KitAssets::iconPath(_icon), QSize(iconSize, iconSize), _tint,
                                                devicePixelRatioF());
        // Centred vertically in the chip.
        p.drawPixmap(x, (height() - iconSize) / 2, pm);
    }

private:
    QString _icon;
    QColor _tint;
};

QLabel *chip(const QString &objectName, const QColor &tint, const QString &icon, QWidget *parent)
{
    auto *label = new IconChip(icon, tint, parent);
    label->setObjectName(objectName);
    // A light wash, so the chip's text keeps its contrast on it in both looks.
    QColor bg = tint;
    bg.setAlpha(16);
    // Room at the end for the icon, whichever way the text reads.
    const bool rtl = parent && parent->layoutDirection() == Qt::RightToLeft;
    // Padding runs top, right, bottom, left: left-to-right text gets 10 on the left and 28 on the
    // right for the icon, and right-to-left swaps the two.
    label->setStyleSheet(QStringLiteral("QLabel#%1{color:%2;background:%3;border-radius:8px;padding:4px %4px 4px %5px;}")
                             .arg(objectName, tint.name(), bg.name(QColor::HexArgb))
                             .arg(rtl ? 10 : 14 + IconChip::iconSize)
                             .arg(rtl ? 14 + IconChip::iconSize : 10));
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

// Drops the fraction towards zero, with no grouping: 1234567.8 gives 1234567.
QString wholeDigits(double value) { return QString::number(qint64(std::trunc(value))); }

// One line whose type shrinks until the whole text fits the width it is given.
class FitLine : public QLabel {
public:
    FitLine(const QString &text, const QFont &font, QWidget *parent) : QLabel(text, parent), _base(font)
    {
        setFont(font);
        // The ignored horizontal policy lets the layout give the line any width, so the text
        // shrinks instead of widening the card.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setStyleSheet(QStringLiteral("color:%1;").arg(appTheme().colors().textPrimaryColor.name()));
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        QFont f = _base;
        // A font with no point size, such as one sized in pixels, starts the search at 10.
        const qreal base = _base.pointSizeF() > 0 ? _base.pointSizeF() : 10;
        // Steps down by half a point to a floor of 6: a base of 10 tries 10, 9.5, 9 and so on, and
        // if nothing fits the font ends at 6.
        for (qreal size = base; size >= 6; size -= 0.5) {
            f.setPointSizeF(size);
            if (QFontMetricsF(f).horizontalAdvance(text()) <= width())
                break;
        }
        // The font is set only when it changed, so a resize that keeps the same size does not
        // touch it.
        if (f != font())
            setFont(f);
    }

private:
    QFont _base;
};
} // namespace

SelectGroupListItemBase::SelectGroupListItemBase(QString uuid, OnTap onTap, QWidget *parent)
    : QWidget(parent), _uuid(std::move(uuid)), _onTap(std::move(onTap))
{
    // Every card has the same fixed height of 185 px.
    setFixedHeight(185);
    setCursor(Qt::PointingHandCursor);
}

void SelectGroupListItemBase::build(const QString &icon, const QString &name, ColorTagType color,
                                    const std::optional<QString> &label, const QString &line2, const QString &line3,
                                    bool hasImage, std::optional<qint64> headDate, const QString &totalText,
                                    const QStringList &extraIcons)
{
    // Stored before the chips are built, because refreshRaas at the end of build reads it.
    _headDate = headDate;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    row->addWidget(new SvgIcon(icon, 28, appTheme().colors().primaryColor, this), 0, Qt::AlignTop);
    auto *col = new QVBoxLayout();
    col->setSpacing(8);
    auto *top = new QHBoxLayout();
    AppTextOptions nameOptions;
    nameOptions.maxLines = 1;
    auto *nameText = AppText::titleMedium(name, nameOptions, this);
    nameText->setObjectName(QStringLiteral("name"));
    top->addWidget(nameText);
    if (color != ColorTagType::none) {
        // A tag whose hex is missing is drawn in grey.
        const QColor tag(colorTagHexColor(color).value_or(QStringLiteral("#888888")));
        auto *dot = new QLabel(this);
        dot->setObjectName(QStringLiteral("colorDot"));
        dot->setFixedSize(8, 8);
        dot->setStyleSheet(QStringLiteral("background:%1;border-radius:4px;").arg(tag.name()));
        top->addWidget(dot);
        auto *tagLabel = new QLabel(label.value_or(QString()), this);
        tagLabel->setObjectName(QStringLiteral("colorLabel"));
        tagLabel->setStyleSheet(QStringLiteral("color:%1;").arg(tag.name()));
        top->addWidget(tagLabel);
    }
    top->addStretch(1);
    // The arrow points back in the "fa" locale and forward otherwise.
    const bool fa = KorvelGlobal::instance()->appLocale() == QLatin1String("fa");
    auto *arrow = new SvgIcon(fa ? QStringLiteral("arrow_back") : QStringLiteral("arrow_forward"), 18,
                              appTheme().colors().textPrimaryColor, false, this);
    top->addWidget(arrow);
    col->addLayout(top);
    AppTextOptions small;
    small.maxLines = 1;
    // Starts from the bodyMedium font; FitLine shrinks it on each resize until line2 fits.
    auto *second = new FitLine(line2, appTheme().textStyle(AppTextEnum::bodyMedium).font(), this);
    second->setObjectName(QStringLiteral("line2"));
    col->addWidget(second);
    // The third line is added only when it has text, so a card with neither payee nor description
    // has just two lines.
    if (!line3.isEmpty()) {
        auto *third = AppText::bodySmall(line3, small, this);
        third->setObjectName(QStringLiteral("line3"));
        col->addWidget(third);
    }
    col->addStretch(1);
    auto *bottom = new QHBoxLayout();
    bottom->addStretch(1);
    // Extra icons go before the paperclip and the chips, in the order given.
    for (const QString &extra : extraIcons)
        bottom->addWidget(new SvgIcon(extra, 18, {}, this));
    if (hasImage) {
        auto *clip = new SvgIcon(QStringLiteral("Paperclip"), 18, {}, false, this);
        clip->setObjectName(QStringLiteral("paperclip"));
        bottom->addWidget(clip);
    }
    // The chip is created empty; refreshRaas below fills in its first text.
    _raasChip = chip(QStringLiteral("raasChip"), greenColour(), QStringLiteral("History"), this);
    bottom->addWidget(_raasChip);
    _totalChip = chip(QStringLiteral("totalChip"), brownColour(), QStringLiteral("Sum"), this);
    // The total text is set once here and never refreshed.
    _totalChip->setText(totalText);
    bottom->addWidget(_totalChip);
    col->addLayout(bottom);
    row->addLayout(col, 1);
    refreshRaas();
}

// Empty before build has created the chip.
QString SelectGroupListItemBase::raasChipText() const { return _raasChip ? _raasChip->text() : QString(); }

void SelectGroupListItemBase::refreshRaas()
{
    if (!_raasChip)
        return;
    // A group without a raas shows "-", whichever mode is on.
    if (!_headDate) {
        _raasChip->setText(QStringLiteral("-"));
        return;
    }
    // The distance uses the same helper as the grid's raas cell; otherwise the chip shows a date
    // made from the Jalali date of the head date.
    const QString text = _showDistance
                             ? SelectGroupRowTexts::text(*_headDate, QDate::currentDate())
                             : DateTimeUtils::getDateFormatWithoutDay(JalaliDate::fromMsecsSinceEpoch(*_headDate));
    _raasChip->setText(text);
}

void SelectGroupListItemBase::toggleRaas()
{
    // Only this card changes; other cards keep their own mode.
    _showDistance = !_showDistance;
    refreshRaas();
}

void SelectGroupListItemBase::mouseReleaseEvent(QMouseEvent *event)
{
    // Only the left button acts; any other release does nothing.
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    // The chips are direct children, so their geometry and the event position share the card's
    // coordinates; they are checked before the tap, so a chip click never chooses.
    if (_raasChip && _raasChip->geometry().contains(p)) {
        toggleRaas();
        return;
    }
    if (_totalChip && _totalChip->geometry().contains(p)) {
        copyTotal();
        return;
    }
    if (_onTap)
        _onTap(_uuid);
}

void SelectGroupListItemBase::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BaseTheme c = appTheme().colors();
    p.setPen(QPen(c.borderColor, 1));
    p.setBrush(c.surfaceColor);
    // The half-pixel inset keeps the 1 px antialiased border inside the card, with 12 px corners.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// ---- cheques ----

QString SelectChequeGroupListItem::interestText(const ChequeGroupListModel &group)
{
    // A group without its own interest uses the app's default; the text starts with "% ".
    return QStringLiteral("% ")
           + NumericProfitWidget::percentText(group.interestPercent.value_or(KorvelGlobal::instance()->defaultInterest()));
}

SelectChequeGroupListItem::SelectChequeGroupListItem(ChequeGroupListModel group, OnTap onTap, QWidget *parent)
    : SelectGroupListItemBase(group.chequeGroupId, std::move(onTap), parent), _group(std::move(group))
{
    setObjectName(QStringLiteral("selectChequeGroupListItem"));
    const S &s = S::current();
    const QString divider = QStringLiteral("  |  ");
    // A missing or zero offset date shows the differentForCheques text instead of a date.
    const bool hasStart = _group.offsetDate && *_group.offsetDate != 0;
    const QString start = hasStart ? DateTimeUtils::getFullDateFormat(JalaliDate::fromMsecsSinceEpoch(*_group.offsetDate))
                                   : s.differentForCheques();
    const QString line2 = s.offsetDate() + QStringLiteral(" : ") + start + divider + s.chequeCount() + QLatin1Char(' ')
                          + QString::number(_group.cheques.size()) + divider + s.interestPercent() + QStringLiteral(" : ")
                          + interestText(_group);
    // The payee and the description are joined with the divider; when both are empty the joined
    // text is empty and build adds no third line.
    QStringList third;
    if (!_group.payee.isEmpty())
        third << s.payee() + QStringLiteral(" : ") + _group.payee;
    if (!_group.description.isEmpty())
        third << _group.description;
    // Cheques are totalled with ChequeRaasCalculator under the stored cheque round type, not with
    // the factor options.
    const ChequeRaasCalculator calc(_group, RaasSettings::chequeRoundType());
    build(QStringLiteral("card-edit"), _group.name, _group.colorId, _group.colorLabel, line2, third.join(divider),
          _group.media.has_value(), calc.hasRaas() ? std::optional<qint64>(calc.headDate()) : std::nullopt,
          toPrice(calc.priceSum()) + QLatin1Char(' ') + liveCurrency());
}

QString SelectChequeGroupListItem::totalCopyText() const
{
    // A fresh calculator gives the same sum the chip was built from, copied as whole digits and
    // the full currency name; 1234567.8 copies as 1234567 followed by the name.
    return wholeDigits(ChequeRaasCalculator(_group, RaasSettings::chequeRoundType()).priceSum()) + QLatin1Char(' ')
           + storedCurrency();
}

void SelectChequeGroupListItem::copyTotal()
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(totalCopyText());
    // The toast shows even when there is no clipboard and nothing was copied.
    KorvelToast::showSuccessToast(this, S::current().valueCoppied());
}

// ---- invoices ----

SelectFactorGroupListItem::SelectFactorGroupListItem(FactorGroupListModel group, OnTap onTap, QWidget *parent)
    : SelectGroupListItemBase(group.factorGroupId, std::move(onTap), parent), _group(std::move(group))
{
    setObjectName(QStringLiteral("selectFactorGroupListItem"));
    const S &s = S::current();
    const QString divider = QStringLiteral("  |  ");
    // The second line always starts with the invoice count; discardWeight adds the discardWighing
    // text after a divider.
    QString line2 = S::current().factorCountLabel() + QString::number(_group.invoices.size());
    if (_group.discardWeight)
        line2 += divider + s.discardWighing();
    QStringList third;
    if (!_group.payee.isEmpty())
        third << s.factorPayee() + QStringLiteral(" : ") + _group.payee;
    if (!_group.description.isEmpty())
        third << _group.description;
    // Invoices are totalled with the stored factor options, the same calculator the grid rows use.
    const FactorRaasCalculator calc = FactorRaasCalculator::fromInvoiceGroup(_group, RaasSettings::factorOptions());
    QStringList extra;
    // Only groups with the mirosta import type get the extra icon in the bottom row.
    if (_group.importedFrom == ImportFormType::mirosta)
        extra << QStringLiteral("ic_mirosta");
    build(QStringLiteral("receipt"), _group.name, _group.colorId, _group.colorLabel, line2, third.join(divider),
          _group.media.has_value(), calc.hasRaas() ? std::optional<qint64>(calc.headDate()) : std::nullopt,
          toPrice(calc.priceSum()) + QLatin1Char(' ') + liveCurrency(), extra);
}

QString SelectFactorGroupListItem::totalCopyText() const
{
    // Copied as whole digits and the full name of the default currency, while the chip shows the
    // grouped price and the live currency name.
    return wholeDigits(FactorRaasCalculator::fromInvoiceGroup(_group, RaasSettings::factorOptions()).priceSum())
           + QLatin1Char(' ') + storedCurrency();
}

void SelectFactorGroupListItem::copyTotal()
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(totalCopyText());
    KorvelToast::showSuccessToast(this, S::current().valueCoppied());
}

} // namespace korvel
