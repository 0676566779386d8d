#pragma once
// What the cheque group grid and the invoice group grid share in following their list: a reload,
// a copy or a delete makes every row again; a flag of some groups (ticks, pins) makes the rows
// again once the current event is done, however many groups changed; a change of the selection
// resets the rows at once, so the boxes and the select-all box show it.
#include <QWidget>

namespace korvel {

class GroupListSignals;

class GroupListGridBase : public QWidget {
    Q_OBJECT
protected:
    using QWidget::QWidget;

    // Connects the grid to the list's changes; call once the rows can be made.
    void follow(GroupListSignals *list);
    // Works out what every row shows again (the raas of every group) and resets the rows.
    virtual void rebuildRows() = 0;
    // Resets the rows over what was worked out already; begins with rowsReset().
    virtual void resetRows() = 0;
    // A reset ran: a pending one has nothing left to do.
    void rowsReset() { _resetPending = false; }

private:
    void scheduleReset();
    bool _resetPending = false;
};

} // namespace korvel
