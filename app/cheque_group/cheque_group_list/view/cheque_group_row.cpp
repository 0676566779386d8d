#include "cheque_group/cheque_group_list/view/cheque_group_row.h"

#include "_core/themes/app_theme.h"
#include "_core/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "calculators/cheque_raas_calculator.h"
#include "utils/exact_decimal.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "global/raas_settings.h"
#include "model/color_tag_type.h"
#include "model/currency_enum.h"
#include "utils/date_time_utils.h"
#include "utils/jalali_date.h"
#include "utils/korvel_utils.h"
#include "utils/ui_language.h"
#include "_core/display_texts.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace korvel {

namespace {

// Rows are rebuilt in full after every reload: the pictures and date texts they share are made
// once and looked up afterwards.
template <typename Make>
QIcon cachedIcon(const QString &key, Make make)
{
    static QHash<QString, QIcon> cache;
    const auto it = cache.constFind(key);
    if (it != cache.cend())
        return *it;
    const QIcon icon = make();
    cache.insert(key, icon);
    return icon;
}

QIcon dotIcon(const QColor &color)
{
    return cachedIcon(QStringLiteral("dot") + color.name(QColor::HexArgb), [&] {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(4, 4, 8, 8));
        return QIcon(pm);
    });
}

QIcon checkIcon(bool checked)
{
    const AppTheme &t = appTheme();
    const QColor accent = t.colors().primaryColor;
    const QColor rim = checked ? accent : t.hintColor();
    return cachedIcon(QStringLiteral("check%1").arg(checked) + rim.name(QColor::HexArgb), [&] {
        QPixmap pm(36, 36);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(rim, 3));
        p.setBrush(checked ? accent : QColor(Qt::transparent));
        p.drawRoundedRect(QRectF(4, 4, 28, 28), 6, 6);
        if (checked) {
            p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath tick;
            tick.moveTo(10, 18);
            tick.lineTo(16, 24);
            tick.lineTo(26, 12);
            p.drawPath(tick);
        }
        return QIcon(pm);
    });
}

QIcon kitIcon(const QString &name, const QColor &tint)
{
    return cachedIcon(name + tint.name(QColor::HexArgb), [&] {
        const QPixmap pm = KitAssets::renderSvg(KitAssets::iconPath(name), QSize(18, 18), tint, 2.0);
        return pm.isNull() ? QIcon() : QIcon(pm);
    });
}

QString fullDate(qint64 ms)
{
    // Keyed by the language and the calendar day: many groups share their days.
    static QHash<QString, QString> cache;
    const QDate day = QDateTime::fromMSecsSinceEpoch(ms).date();
    const QString key = currentUiLanguage() + QString::number(day.toJulianDay());
    const auto it = cache.constFind(key);
    if (it != cache.cend())
        return *it;
    const QString text = DateTimeUtils::getFullDateFormatFromDate(QDateTime::fromMSecsSinceEpoch(ms));
    if (cache.size() > 20000)
        cache.clear();
    cache.insert(key, text);
    return text;
}

} // namespace

QString ChequeGroupRow::amountText(double value)
{
    // Every amount on screen is written by the one amount helper.
    return toPrice(value);
}

QString ChequeGroupRow::rateText(double rate)
{
    if (rate == std::floor(rate) && std::abs(rate) < 1e15)
        return QString::number(qint64(rate));
    return QString::number(rate, 'g', QLocale::FloatingPointShortest);
}

qint64 ChequeGroupRow::dayDifference(qint64 headDateMs, const QDate &today)
{
    return today.daysTo(QDateTime::fromMSecsSinceEpoch(headDateMs).date());
}

QString ChequeGroupRow::daysText(qint64 n)
{
    return DisplayTexts::dayDistanceText(n);
}

double ChequeGroupRow::priceSum(const ChequeGroupListModel &group)
{
    return exact::exactSumOf(group.cheques, [](const CheckDetailsModel &c) { return c.price; });
}

QString ChequeGroupRow::sumText(const ChequeGroupListModel &group)
{
    return amountText(priceSum(group)) + QLatin1Char(' ') + currencyLocalizedName(KorvelGlobal::instance()->defaultCurrency());
}

AppGridRow ChequeGroupRow::generateRow(const ChequeGroupListModel &group, int position, const QDate &today,
                                       bool raasAsDays)
{
    return generateRow(group, position, today, raasAsDays, ChequeRaasCalculator(group, RaasSettings::chequeRoundType()));
}

AppGridRow ChequeGroupRow::generateRow(const ChequeGroupListModel &group, int position, const QDate &today,
                                       bool raasAsDays, const ChequeRaasCalculator &calc)
{
    const S &s = S::current();
    const AppTheme &t = appTheme();
    AppGridRow row;
    row.userData = group.chequeGroupId;
    row.isSelected = std::make_shared<AppGridFlag>(group.isSelected);
    row.isPinned = std::make_shared<AppGridFlag>(group.isPinned);

    AppGridCell number = AppGridCell::generateCell(QString::number(position + 1), {}, position + 1);
    number.icon = checkIcon(group.isSelected);
    row.cells.insert(QStringLiteral("number"), number);

    // Names are shown as stored: no placeholder in them is ever expanded.
    AppGridCell title = AppGridCell::generateCell(group.name);
    if (group.colorLabel && !group.colorLabel->isEmpty()) {
        if (const auto color = colorTagColor(group.colorId)) {
            title.icon = dotIcon(*color);
            title.display = group.name + QStringLiteral("  ·  ") + *group.colorLabel;
        }
    }
    if (!group.description.isEmpty())
        title.toolTip = group.description;
    row.cells.insert(QStringLiteral("title"), title);

    row.cells.insert(QStringLiteral("payee"), AppGridCell::generateCell(group.payee.isEmpty() ? QStringLiteral("-") : group.payee));

    const bool noStart = group.isAdvanced || !group.offsetDate || *group.offsetDate == 0;
    row.cells.insert(QStringLiteral("offset"),
                     AppGridCell::generateCell(noStart ? s.differentForCheques() : fullDate(*group.offsetDate), {},
                                               noStart ? QVariant(qint64(0)) : QVariant(*group.offsetDate)));

    row.cells.insert(QStringLiteral("count"),
                     AppGridCell::generateCell(QString::number(group.cheques.size()), {}, qint64(group.cheques.size())));

    const double rate = group.interestPercent.value_or(0);
    row.cells.insert(QStringLiteral("interest"), AppGridCell::generateCell(QStringLiteral("% ") + rateText(rate), {}, rate));

    AppGridCell raas;
    if (calc.hasRaas() && !group.cheques.isEmpty()) {
        const qint64 n = dayDifference(calc.headDate(), today);
        const QString days = daysText(n);
        raas = AppGridCell::generateCell(fullDate(calc.headDate()), raasAsDays ? days : QString(), calc.headDate());
        raas.toolTip = days;
        raas.foreground = n < 0 ? t.colors().errorColor : t.colors().successColor;
        raas.icon = kitIcon(QStringLiteral("ClockSquare"), raas.foreground);
    } else {
        // A group without a raas shows a dash, never an epoch date.
        raas = AppGridCell::generateCell(QStringLiteral("-"), {}, qint64(0));
    }
    row.cells.insert(QStringLiteral("raas"), raas);

    // The calculator's exact sum: a plain double loop sorts groups by a total a unit off.
    AppGridCell total = AppGridCell::generateCell(sumText(group), {}, priceSum(group));
    row.cells.insert(QStringLiteral("sum"), total);

    AppGridCell actions = AppGridCell::generateCell(s.options(), QStringLiteral("•••"), {});
    actions.toolTip = s.menuTooltip();
    row.cells.insert(QStringLiteral("actions"), actions);
    return row;
}

} // namespace korvel
