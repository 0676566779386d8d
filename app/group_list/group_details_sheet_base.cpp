/*
 * Implements the two helpers of a group details sheet: leaving its modal route before an action
 * runs, and laying out the final rows of action buttons.
 */
#include "group_list/group_details_sheet_base.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "_zv_shared/widgets/modal_route.h"

namespace korvel {

void GroupDetailsSheetBase::closeThen(std::function<void()> action)
{
    if (ModalRoute *route = ModalRoute::of(this))
        route->close();
    // With no route around the sheet, the action still runs; an empty function is skipped.
    if (action)
        action();
}

void GroupDetailsSheetBase::addActionRows(QVBoxLayout *layout, QWidget *edit, QWidget *print, QWidget *remove,
                                          QWidget *share)
{
    auto *actions = new QHBoxLayout;
    actions->addWidget(edit, 1);
    actions->addWidget(print, 1);
    actions->addWidget(remove, 1);
    layout->addLayout(actions);
    auto *shareRow = new QHBoxLayout;
    shareRow->addWidget(share, 1);
    // A stretch of 2 against the share button's 1 leaves share a third of the row.
    shareRow->addStretch(2);
    layout->addLayout(shareRow);
}

} // namespace korvel
