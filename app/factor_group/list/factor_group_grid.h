#pragma once
// The desktop grid of the invoice group list: one row per group of the list controller, the
// columns number, title, payee, count, raas, sum and actions with their sort toggles, title search
// and range filters, the column layout kept in the preference "factorColumnsOrder", and the
// actions on one group. Every action finds its group by uuid (the row's user data), never by a
// position remembered from an earlier build.
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "_zv_shared/grid/app_grid.h"
#include "calculators/factor_raas_calculator.h"
#include "factor_group/factor_group_list_controller.h"
#include "group_list/group_list_grid_base.h"

namespace korvel {

// Texts of one group's row, shared with the details sheet.
class FactorGroupRow {
public:
    // The grid row of the group at display position index (counted from 0).
    static AppGridRow generateRow(const FactorGroupListModel &group, int index, bool showDistance);
    static AppGridRow generateRow(const FactorGroupListModel &group, int index, bool showDistance, const QString &currency);
    // The same with the group's raas already computed (the grid computes every group's once per
    // rebuild).
    static AppGridRow generateRow(const FactorGroupListModel &group, int index, bool showDistance, const QString &currency,
                                  const FactorRaasCalculator &calc, qint64 nowMs);
    // The raas day as weekday and date in the calendar of the interface language.
    static QString fullDateText(qint64 dayMs);
    // The total of the rows' amounts cut towards zero with "," between thousands: 1,234,567.
    static QString amountText(double value);
    // The raas day's distance from today: "3 Previous Day", "Today", "10 Next day".
    static QString distanceText(qint64 headDateMs, qint64 nowMs);
    static qint64 dayDistance(qint64 headDateMs, qint64 nowMs);
    static QString currencyName();
};

// Keeps the column layout under "factorColumnsOrder": a stored layout is used only when it names
// exactly the seven columns, each once, with the orders 0 to 6 and usable widths; anything else
// reads as the default layout for the current window width.
class FactorColumnsLayoutStore : public AppGridLayoutStore {
public:
    static QStringList fields()
    {
        return {QStringLiteral("number"), QStringLiteral("title"), QStringLiteral("payee"), QStringLiteral("count"),
                QStringLiteral("raas"),   QStringLiteral("sum"),   QStringLiteral("actions")};
    }
    explicit FactorColumnsLayoutStore(std::function<double()> windowWidth) : _windowWidth(std::move(windowWidth)) {}
    std::optional<QString> load(const QString &key) const override;
    void save(const QString &key, const QString &json) override;
    static bool isValid(const QString &json);

private:
    std::function<double()> _windowWidth;
    PreferenceGridLayoutStore _prefs;
};

class FactorGroupGrid : public GroupListGridBase {
    Q_OBJECT
public:
    static constexpr int titleSearchDelayMs = 100;
    static inline const QString layoutKey = QStringLiteral("factorColumnsOrder");

    FactorGroupGrid(FactorGroupListController *controller, std::function<void(const QString &uuid)> onTap,
                    std::function<void(const QString &uuid)> onEdit, std::function<void(const QString &uuid)> onPrint,
                    std::function<void(const QString &uuid)> onDelete, QWidget *parent = nullptr);

    AppGrid *grid() const { return _grid; }
    // Rebuilds every row from the controller's list: every group's raas is worked out here, the
    // cells only for the rows in sight.
    void rebuildRows() override;
    // A click on a cell, as the user makes it (also used by tests): the field, the group and the
    // part of the cell under the pointer (an icon's name, "check", or empty for the rest).
    void cellClicked(const QString &field, const QString &uuid, const QString &part = {});
    QMenu *openRowMenu(const QString &uuid, const QPoint &globalPos);
    void share(const QString &uuid);

protected:
    void changeEvent(QEvent *event) override;

private:
    // Resets the rows over the raas already worked out (a cell's look changed).
    void resetRows() override;
    void paintViewsBackground();
    QList<AppGridColumnPtr> buildColumns();

    FactorGroupListController *_c;
    std::function<void(const QString &)> _onTap, _onEdit, _onPrint, _onDelete;
    AppGrid *_grid = nullptr;
    QTimer _searchDebounce;
    QSet<QString> _showDistance; // raas cells switched to the distance text
    std::vector<FactorRaasCalculator> _raas; // of every listed group, in list order
    QString _currency;
    qint64 _now = 0;
    std::shared_ptr<AppGridFlag> _allSelected = std::make_shared<AppGridFlag>(false);
};

} // namespace korvel
