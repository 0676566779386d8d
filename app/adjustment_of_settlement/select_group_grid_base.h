#pragma once
// What the settlement's two picker dialogs share: the title, the load status (a spinner, the grid,
// or a retry view), the grid whose rows carry each group's uuid, the 100 ms wait of the title
// search, and the cell clicks: the raas cell switches between the date and its distance from
// today, the total copies, the title's icons open the image or the description, any other cell
// (the Select button included) chooses the group.
#include <QSet>
#include <QTimer>
#include <QWidget>

#include "_zv_shared/grid/app_grid.h"
#include "model/range_model.h"

#include <QColor>
#include <QDateTime>
#include <optional>

class QStackedLayout;
class QTableView;

namespace korvel {

class AdjustmentOfSettlementController;

// The texts the picker rows share: the raas day's distance from today.
struct SelectGroupRowTexts {
    // n = raas day minus today: " Today" (an empty number and a blank), "3 Previous Day", "2 Next day".
    static QString text(qint64 headDateMs, const QDate &today);
    // Whether the raas day lies before today.
    static bool headDateIsNegative(qint64 headDateMs, const QDate &today);
    static QString grouped(double value);
    // Red for a raas day before today, green otherwise; the total's brown.
    static QColor raasColor(qint64 headDateMs, const QDate &today);
    static QColor sumColor();
};

// The column filters' values as the controller's ranges take them.
struct SelectGroupFilterBounds {
    // Raas days: the first day from its first instant, the last day up to 23:59. Raas dates are
    // local midnights, so a group whose raas falls on either day is inside.
    static RangeModel<QDateTime> raasDays(const std::optional<QDateTime> &first, const std::optional<QDateTime> &last);
    // Row counts: whole numbers towards zero.
    static RangeModel<qint64> wholeCounts(std::optional<double> from, std::optional<double> until);
};

class SelectGroupGridBase : public QWidget {
    Q_OBJECT
public:
    static constexpr int titleSearchDelayMs = 100;

    AppGrid *grid() const { return _grid; }
    AdjustmentOfSettlementController *controller() const { return _c; }
    // What the dialog shows now: "spinner", "grid" or "retry".
    QString shownState() const;
    QWidget *retryView() const { return _retry; }

    // A click on a cell of the group's row, as the user makes it (also used by tests); part is the
    // icon under the pointer (the title's quick views), empty for the rest of the cell.
    void cellClicked(const QString &field, const QString &uuid, const QString &part = {});
    bool showsDistance(const QString &uuid) const { return _showDistance.contains(uuid); }

protected:
    SelectGroupGridBase(AdjustmentOfSettlementController *controller, const QString &title, QWidget *parent);
    // Scales the columns to fill the dialog's width (0.6 of the window and its margins): wider
    // when there is room, narrower, below their minimums too, when there is not, so the Select
    // button never scrolls out of sight.
    void fitColumns(const QList<AppGridColumnPtr> &columns, double dialogShare) const;
    // Called by the subclass once its columns are set.
    void finishSetup();
    void showStatus(bool loading, bool failed);

    virtual void load() = 0;
    virtual void rebuildRows() = 0;
    virtual void choose(const QString &uuid) = 0;
    virtual void copySum(const QString &uuid) = 0;
    // The title's paperclip (the image preview) or description icon (its dialog).
    virtual void quickView(const QString &uuid, const QString &part) = 0;
    // The title search ran its wait: reload the grid.
    virtual void titleSearch() = 0;
    void titleChanged(const QString &text);
    void closeDialog();

    void showEvent(QShowEvent *event) override;

    AdjustmentOfSettlementController *_c;
    AppGrid *_grid = nullptr;
    QSet<QString> _showDistance;
    QTimer _titleDebounce;

private:
    QStackedLayout *_stack = nullptr;
    QWidget *_spinner = nullptr;
    QWidget *_retry = nullptr;
    bool _loadedOnce = false;
};

} // namespace korvel
