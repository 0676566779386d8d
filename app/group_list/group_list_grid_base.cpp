/*
 * Connects a group grid to its list's signals and merges bursts of per-group changes into one
 * deferred row reset.
 */
#include "group_list/group_list_grid_base.h"

#include <QTimer>

#include "group_kind/group_list_state.h"

namespace korvel {

void GroupListGridBase::follow(GroupListSignals *list)
{
    connect(list, &GroupListSignals::groupsReset, this, [this] { rebuildRows(); });
    connect(list, &GroupListSignals::groupAppended, this, [this] { rebuildRows(); });
    connect(list, &GroupListSignals::groupRemoved, this, [this] { rebuildRows(); });
    connect(list, &GroupListSignals::groupChanged, this, [this] { scheduleReset(); });
    connect(list, &GroupListSignals::selectionChanged, this, [this] { resetRows(); });
}

void GroupListGridBase::scheduleReset()
{
    // Many groupChanged signals in one event queue only one zero-delay reset; if resetRows runs
    // first, rowsReset clears the flag and the queued call does nothing.
    if (_resetPending)
        return;
    _resetPending = true;
    QTimer::singleShot(0, this, [this] {
        if (_resetPending)
            resetRows();
    });
}

} // namespace korvel
