/*
 * Shows an interest percent between a plus key and a minus key, with a box in the middle that
 * opens the calculator. Both keys step the value by exactly 0.1 through stepped(); a calculator
 * answer goes through acceptable() before takeCalculated() stores it. Every change redraws the "%
 * " text and reports the new percent to onChanged. The three parts are TapBox widgets, which paint
 * themselves and call their handler on a click.
 */
#include "_zv_shared/calculator_panel/numeric_profit_widget.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "utils/exact_decimal.h"
#include "utils/korvel_utils.h"
#include "_zv_shared/calculator/calculator_controller.h"
#include "_zv_shared/calculator_panel/calculator_qtz.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "_zv_shared/calculator_panel/kit_glyph_icon.h"
#include "generated/l10n.h"

namespace korvel {

namespace {

// A tappable rounded square or box with a fill and an optional border.
class TapBox : public QWidget {
public:
    // An invalid QColor for fill or border means that part is not painted.
    TapBox(QColor fill, QColor border, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), _fill(fill), _border(border), _onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The rectangle is inset by half a pixel so the 1-pixel border lies on pixel centres and
        // is not cut off at the widget's edge.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        if (_fill.isValid())
            p.fillPath(path, _fill);
        if (_border.isValid()) {
            p.setPen(QPen(_border, 1));
            p.drawPath(path);
        }
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // The tap fires on release, and only if the release is still inside the box, so pressing
        // and dragging off cancels it.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _onTap)
            _onTap();
    }

private:
    QColor _fill, _border;
    std::function<void()> _onTap;
};

} // namespace

NumericProfitWidget::NumericProfitWidget(double value, std::function<void(double)> onChanged, QWidget *parent)
    : QWidget(parent), _percent(value), _onChanged(std::move(onChanged))
{
    const AppTheme &t = appTheme();
    const BaseTheme &c = t.colors();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    // The keys use the primary and error colours at 12% opacity as their fills.
    QColor lightGreen = c.primaryColor;
    lightGreen.setAlphaF(0.12);
    QColor lightRed = c.errorColor;
    lightRed.setAlphaF(0.12);
    _plus = new TapBox(lightGreen, QColor(), [this] { plus(); }, this);
    _plus->setObjectName(QStringLiteral("plus"));
    _plus->setFixedSize(55, 45);
    auto *pl = new QHBoxLayout(_plus);
    pl->addWidget(new SvgIcon(QStringLiteral("add"), 15, c.primaryColor, false, _plus), 0, Qt::AlignCenter);

    // The middle box has a border but no fill, and it stretches to take the row's spare width.
    _box = new TapBox(QColor(), c.borderColor, [this] { openCalculator(); }, this);
    _box->setObjectName(QStringLiteral("percentBox"));
    _box->setFixedHeight(45);
    auto *bl = new QHBoxLayout(_box);
    bl->setContentsMargins(12, 0, 12, 0);
    bl->addStretch(1);
    AppTextOptions to;
    to.type = AppTextEnum::titleSmall;
    to.textAlign = Qt::AlignCenter;
    _text = new AppText(QString(), to, _box);
    _text->setObjectName(QStringLiteral("percentText"));
    bl->addWidget(_text);
    bl->addStretch(1);
    bl->addWidget(new SvgIcon(QStringLiteral("Calculator"), 20, c.textSecondaryColor, false, _box));

    _minus = new TapBox(lightRed, QColor(), [this] { minus(); }, this);
    _minus->setObjectName(QStringLiteral("minus"));
    _minus->setFixedSize(55, 45);
    auto *ml = new QHBoxLayout(_minus);
    ml->addWidget(kitIcon(QStringLiteral("Minus"), 15, c.errorColor, _minus), 0, Qt::AlignCenter);

    // The icons and text inside each box ignore the mouse, so every click reaches the TapBox below
    // and its release handler.
    for (QWidget *w : _plus->findChildren<QWidget *>())
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QWidget *w : _box->findChildren<QWidget *>())
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QWidget *w : _minus->findChildren<QWidget *>())
        w->setAttribute(Qt::WA_TransparentForMouseEvents);

    row->addWidget(_plus);
    row->addWidget(_box, 1);
    row->addWidget(_minus);
    redraw();
}

QString NumericProfitWidget::percentText(double percent)
{
    // A whole value is printed through qint64 so that 4.0 shows as "4"; the 1e15 bound keeps the
    // conversion inside qint64's range.
    if (std::isfinite(percent) && percent == std::trunc(percent) && std::abs(percent) < 1e15)
        return QString::number(qint64(percent));
    return KorvelUtils::plainNumberText(percent);
}

QString NumericProfitWidget::shownText() const { return _text->text(); }

void NumericProfitWidget::redraw() { _text->setText(QStringLiteral("% ") + percentText(_percent)); }

double NumericProfitWidget::stepped(double percent, int direction)
{
    // A value with no exact form is returned unchanged, so that key press leaves the percent as it
    // was.
    const auto exact = exact::tryFromDouble(percent);
    if (!exact)
        return percent;
    const mpq_class step(1, 10);
    // The step is done on the exact value, so stepping 0.2 up gives 0.3, not the binary sum
    // 0.30000000000000004.
    return exact::toDouble(direction > 0 ? mpq_class(*exact + step) : mpq_class(*exact - step));
}

void NumericProfitWidget::plus()
{
    // The bound is tested before the step, and the text and callback are refreshed even when no
    // step is taken.
    if (_percent < 100)
        _percent = stepped(_percent, +1);
    redraw();
    if (_onChanged)
        _onChanged(_percent);
}

void NumericProfitWidget::minus()
{
    // Same as plus(), with the lower bound 0 tested before stepping down.
    if (_percent > 0)
        _percent = stepped(_percent, -1);
    redraw();
    if (_onChanged)
        _onChanged(_percent);
}

std::optional<double> NumericProfitWidget::acceptable(std::optional<double> value, bool *refused)
{
    if (refused)
        *refused = false;
    // Only values above 100 are refused. A missing or non-finite value just gives none, and
    // negative values are rounded like any other.
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    if (*value > 100) {
        if (refused)
            *refused = true;
        return std::nullopt;
    }
    // Rounded to one decimal on the exact decimal value, halves away from zero.
    const mpq_class tenths = exact::fromDouble(*value) * 10;
    // Example: 4.25 gives 42.5 tenths, which rounds away from zero to 43, so 4.3 is returned.
    return exact::toDouble(mpq_class(exact::roundHalfAwayFromZero(tenths), 10));
}

void NumericProfitWidget::takeCalculated(std::optional<double> value)
{
    bool refused = false;
    const std::optional<double> v = acceptable(value, &refused);
    // A refused value only shows the error toast, and the percent stays unchanged.
    if (refused) {
        KorvelToast::showErrorToast(this, S::current().interestExceedsMax());
        return;
    }
    if (!v)
        return;
    _percent = *v;
    if (_onChanged)
        _onChanged(_percent);
    redraw();
}

void NumericProfitWidget::openCalculator()
{
    // While a calculator from this widget is still open, another tap does not open a second one.
    if (_route && !_route->isClosed())
        return;
    CalculatorQtz::Options o;
    o.theme = CalculatorThemeData::greenAccent(23);
    o.value = _percent;
    // This control's calculator speaks the UI language's digits, unlike the amount fields.
    o.numberFormat = CalcNumberFormat::defaultFormat();
    // The calculator can answer after this widget is gone, so the callback checks the QPointer
    // before using it.
    QPointer<NumericProfitWidget> self(this);
    o.onChanged = [self](std::optional<double> v, const QString &) {
        if (self)
            self->takeCalculated(v);
    };
    _route = CalculatorQtz::showDialog(this, std::move(o));
}

} // namespace korvel
