#pragma once
// The part of the settlement's two picker grids that only differs by the kind of group: the rows
// made from the controller's list, choosing a group, the title's quick views and copying a
// total. A kind names the controller's list and its choice, a group's id and its row.
#include <QClipboard>
#include <QDate>
#include <QGuiApplication>

#include "_zv_shared/grid/group_row_cells.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "adjustment_of_settlement/adjustment_of_settlement_controller.h"
#include "adjustment_of_settlement/select_group_grid_base.h"
#include "generated/l10n.h"

namespace korvel {

template <typename Kind>
class SelectGroupGrid : public SelectGroupGridBase {
protected:
    using SelectGroupGridBase::SelectGroupGridBase;
    using Model = typename Kind::Model;

    void rebuildRows() override
    {
        QVector<AppGridRow> rows;
        const QDate today = QDate::currentDate();
        for (const Model &g : Kind::groups(*_c))
            rows.append(Kind::Row::generateRow(g, showsDistance(Kind::id(g)), today));
        _grid->setRows(std::move(rows));
    }

    void choose(const QString &uuid) override
    {
        if (Kind::select(*_c, uuid))
            closeDialog();
    }

    void quickView(const QString &uuid, const QString &part) override
    {
        if (const Model *g = find(uuid))
            GroupRowCells::openQuickView(this, part, g->media, S::current().description(), g->description);
    }

    void copySum(const QString &uuid) override
    {
        const Model *g = find(uuid);
        if (!g)
            return;
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(Kind::Row::sumCopyText(*g));
        KorvelToast::showSuccessToast(this, S::current().valueCoppied());
    }

private:
    const Model *find(const QString &uuid) const
    {
        for (const Model &g : Kind::groups(*_c))
            if (Kind::id(g) == uuid)
                return &g;
        return nullptr;
    }
};

} // namespace korvel
