/*
 * Turns one cheque group into one grid row. generateRow fills nine cells keyed by the grid's field
 * names, each with its shown text and, where given, a value to sort by. The static helpers format
 * amounts, rates, day distances and totals for the cells and for other views. The raas is either
 * worked out here from the current round setting or handed in by the grid, which computes it once
 * per rebuild.
 */
#include "cheque_group/cheque_group_list/view/cheque_group_row.h"

#include "_zv_shared/grid/group_row_cells.h"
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
#include "_zv_shared/core/display_texts.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <cmath>

namespace korvel {

namespace {

// Full date texts are cached by UI language plus Julian day, so a language switch never returns
// text in the old language. The whole cache is cleared once it holds more than 20000 entries.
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
    // 4.0 gives "4" and 2.5 gives "2.5". The 1e15 bound keeps the cast to qint64 in range for
    // whole values.
    if (rate == std::floor(rate) && std::abs(rate) < 1e15)
        return QString::number(qint64(rate));
    return QString::number(rate, 'g', QLocale::FloatingPointShortest);
}

qint64 ChequeGroupRow::dayDifference(qint64 headDateMs, const QDate &today)
{
    // Positive when the raas day is after today. With today on the 1st and the raas on the 4th,
    // the result is 3. The local calendar day of headDateMs is used.
    return today.daysTo(QDateTime::fromMSecsSinceEpoch(headDateMs).date());
}

QString ChequeGroupRow::daysText(qint64 n)
{
    return DisplayTexts::dayDistanceText(n);
}

double ChequeGroupRow::priceSum(const ChequeGroupListModel &group)
{
    // The exact summing avoids the drift a plain running double sum gathers over many prices.
    return exact::exactSumOf(group.cheques, [](const CheckDetailsModel &c) { return c.price; });
}

QString ChequeGroupRow::sumText(const ChequeGroupListModel &group)
{
    // The currency is always the app's default one, not a per-group value.
    return amountText(priceSum(group)) + QLatin1Char(' ') + currencyLocalizedName(KorvelGlobal::instance()->defaultCurrency());
}

AppGridRow ChequeGroupRow::generateRow(const ChequeGroupListModel &group, int position, const QDate &today,
                                       bool raasAsDays)
{
    // Builds the calculator with the current cheque round type on every call; the grid uses the
    // other overload so it does not repeat this work.
    return generateRow(group, position, today, raasAsDays, ChequeRaasCalculator(group, RaasSettings::chequeRoundType()));
}

AppGridRow ChequeGroupRow::generateRow(const ChequeGroupListModel &group, int position, const QDate &today,
                                       bool raasAsDays, const ChequeRaasCalculator &calc)
{
    const S &s = S::current();
    AppGridRow row;
    row.userData = group.chequeGroupId;
    // Each row gets fresh flag objects seeded from the model, so toggling one row never changes
    // another.
    row.isSelected = std::make_shared<AppGridFlag>(group.isSelected);
    row.isPinned = std::make_shared<AppGridFlag>(group.isPinned);

    row.cells.insert(QStringLiteral("number"), GroupRowCells::numberCell(position, group.isSelected, group.isPinned));
    row.cells.insert(QStringLiteral("title"), GroupRowCells::titleCell(group.name, group.colorLabel, group.colorId,
                                                                       group.media.has_value(), group.description));
    row.cells.insert(QStringLiteral("payee"), AppGridCell::generateCell(group.payee.isEmpty() ? QStringLiteral("-") : group.payee));

    // Advanced groups and groups with a missing or zero offset show the "different for cheques"
    // text and sort as 0.
    const bool noStart = group.isAdvanced || !group.offsetDate || *group.offsetDate == 0;
    row.cells.insert(QStringLiteral("offset"),
                     AppGridCell::generateCell(noStart ? s.differentForCheques() : fullDate(*group.offsetDate), {},
                                               noStart ? QVariant(qint64(0)) : QVariant(*group.offsetDate)));

    // The count sorts by number, so 10 comes after 9 rather than before it.
    row.cells.insert(QStringLiteral("count"),
                     AppGridCell::generateCell(QString::number(group.cheques.size()), {}, qint64(group.cheques.size())));

    // A missing interest reads as 0 and shows "% 0".
    const double rate = group.interestPercent.value_or(0);
    row.cells.insert(QStringLiteral("interest"), AppGridCell::generateCell(QStringLiteral("% ") + rateText(rate), {}, rate));

    AppGridCell raas;
    // A raas needs both the calculator's raas and at least one cheque.
    if (calc.hasRaas() && !group.cheques.isEmpty()) {
        const qint64 n = dayDifference(calc.headDate(), today);
        // Both the date text and the days text go into the cell; raasAsDays picks which one shows,
        // and n is the signed day distance.
        raas = GroupRowCells::raasCell(fullDate(calc.headDate()), daysText(n), raasAsDays, n, calc.headDate());
    } else {
        // A group without a raas shows a dash, never an epoch date.
        raas = AppGridCell::generateCell(QStringLiteral("-"), {}, qint64(0));
    }
    row.cells.insert(QStringLiteral("raas"), raas);

    // The calculator's exact sum: a plain double loop sorts groups by a total a unit off.
    row.cells.insert(QStringLiteral("sum"), GroupRowCells::sumCell(sumText(group), priceSum(group)));
    row.cells.insert(QStringLiteral("actions"), GroupRowCells::actionsCell(s.menuTooltip()));
    return row;
}

} // namespace korvel
