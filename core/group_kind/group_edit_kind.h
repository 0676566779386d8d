#pragma once
// What a cheque group and an invoice group are to the add/edit flow's store side: their tables,
// data-access objects and records, how one edited row is compared with, written over and built
// from its stored row, and the hooks where the two kinds really differ. The data-access layer's
// own group traits (the loader's) name the same tables; these add what writing an edit needs.
#include "database/dao/check_dao.h"
#include "database/dao/check_group_dao.h"
#include "database/dao/group_rows.h"
#include "database/dao/invoice_dao.h"
#include "database/dao/invoice_group_dao.h"
#include "database/sql/database_errors.h"
#include "group_kind/group_row_edits.h"
#include "model/records/cheque_group_list_model.h"
#include "model/records/factor_group_list_model.h"
#include "utils/korvel_utils.h"

#include <QString>
#include <optional>

namespace korvel {

struct ChequeGroupKind {
    using GroupDao = CheckGroupDao;
    using RowDao = CheckDao;
    using GroupInsert = CheckGroupsEntityCompanion;
    using RowInsert = CheckDetailsEntityCompanion;
    using GroupRecord = CheckGroupsModel;
    using RowRecord = CheckDetailsModel;
    using RowEdit = ChequeRowEdit;
    using Loaded = ChequeGroupListModel;

    // A new cheque group goes last: its order is the highest stored order + 1, deleted groups
    // counted. (Invoice groups keep the order they are given.)
    static constexpr bool assignsOrderOnAdd = true;

    static void setParent(RowInsert &row, const QString &groupId) { row.checkGroupId = groupId; }
    static QString storedId(const RowEdit &e) { return e.id; }
    static bool sameRow(const RowRecord &s, const RowEdit &e)
    {
        return s.price == e.price && s.date == e.date && s.offsetDate == e.offsetDate && s.description == e.description;
    }
    static RowRecord changedRow(RowRecord s, const RowEdit &e)
    {
        s.price = e.price;
        s.date = e.date;
        s.offsetDate = e.offsetDate;
        s.description = e.description;
        return s;
    }
    static RowInsert newRow(const RowEdit &e, const QString &groupId, qint64 nowMs)
    {
        auto n = RowInsert::insert();
        n.uuid = group_rows::newUuid();
        n.checkGroupId = groupId;
        n.price = e.price;
        n.date = e.date;
        n.offsetDate = e.offsetDate;
        n.description = e.description;
        n.createdAt = nowMs;
        n.isActive = true;
        return n;
    }
    static Loaded loadWithRows(GroupDao &dao, const QString &uuid)
    {
        if (!dao.getByIdString(uuid))
            throw DatabaseStateError(QStringLiteral("No element: the cheque group \"%1\" does not exist.").arg(uuid).toStdString());
        return dao.getCheckGroupsWithChecksById(uuid);
    }
    static QString goneOnEdit(const QString &uuid)
    {
        return QStringLiteral("The cheque group \"%1\" has been deleted; the edit was not saved.").arg(uuid);
    }
};

struct FactorGroupKind {
    using GroupDao = InvoiceGroupDao;
    using RowDao = InvoiceDao;
    using GroupInsert = InvoiceGroupsEntityCompanion;
    using RowInsert = InvoiceDetailsEntityCompanion;
    using GroupRecord = InvoiceGroupsModel;
    using RowRecord = InvoiceDetailsModel;
    using RowEdit = FactorRowEdit;
    using Loaded = FactorGroupListModel;

    // An invoice group is stored with the order it is given: the Excel import and the sample
    // data bring their own.
    static constexpr bool assignsOrderOnAdd = false;

    static void setParent(RowInsert &row, const QString &groupId) { row.invoiceGroupId = groupId; }
    static QString storedId(const RowEdit &e) { return e.id.value_or(QString()); }
    static bool sameRow(const RowRecord &s, const RowEdit &e)
    {
        return s.price == e.price && s.date == KorvelUtils::get12OfDay(e.date) &&
               s.settlementDuration == e.settlementDuration && s.settlementType == e.settlementType &&
               s.description == e.description;
    }
    static RowRecord changedRow(RowRecord s, const RowEdit &e)
    {
        s.price = e.price;
        s.date = KorvelUtils::get12OfDay(e.date);
        s.settlementDuration = e.settlementDuration;
        s.settlementType = e.settlementType;
        s.description = e.description;
        return s;
    }
    static RowInsert newRow(const RowEdit &e, const QString &groupId, qint64 nowMs)
    {
        auto c = RowInsert::insert();
        c.uuid = group_rows::newUuid();
        c.invoiceGroupId = groupId;
        c.price = e.price;
        c.date = KorvelUtils::get12OfDay(e.date);
        c.settlementDuration = e.settlementDuration;
        c.settlementType = e.settlementType;
        c.createdAt = nowMs;
        c.description = e.description;
        return c;
    }
    static Loaded loadWithRows(GroupDao &dao, const QString &uuid) { return dao.getFactorGroupsWithFactorsById(uuid); }
    static QString goneOnEdit(const QString &uuid)
    {
        return QStringLiteral("The invoice group \"%1\" no longer exists.").arg(uuid);
    }
};

} // namespace korvel
