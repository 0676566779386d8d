#pragma once
// What the cheque-group and invoice-group data-access objects do alike over their own group
// table and detail rows: the order counter, copying a group, and copying or deleting a group
// together with its rows in one transaction.
#include "database/dao/base_dao.h"
#include "database/dao/created_by_stamp.h"
#include "database/dao/group_rows.h"
#include "database/table/field_traits.h"

#include <QStringList>
#include <optional>

namespace korvel {

template <typename Table, typename RowDao>
class GroupDaoBase : public BaseDao<Table> {
public:
    using BaseDao<Table>::BaseDao;

    // The highest order of every group, deleted ones included; 0.0 for none.
    double getMaxOrder()
    {
        const SqlRows rows = this->_db->select(
            QStringLiteral("SELECT COALESCE(MAX(\"order\"), 0.0) AS \"m\" FROM %1").arg(quoteIdentifier(this->tableName())));
        return rows.empty() ? 0.0 : FieldTraits<double>::fromSql(rows.front().at(0), EnumReadMode::FallbackFirst);
    }

    // Inserts a copy of the live group: new uuid, name + " - کپی", the acting user as creator, a
    // fresh change stamp and sync version 0 (it was never synchronised). None when the group is
    // not live.
    std::optional<QString> copyOne(const QString &uuid)
    {
        const auto source = this->getByIdInt(uuid);
        if (!source)
            return std::nullopt;
        auto copy = group_rows::asCopy(source->toCompanion(), group_rows::newUuid());
        copy.name = source->name + QStringLiteral(" - کپی");
        return this->insertOne(CreatedByStamp::withCreatedBy(copy, true));
    }

protected:
    // copyOne and the copy of the group's live rows, all or nothing.
    std::optional<QString> copyWithRows(const QString &uuid)
    {
        return this->_db->transaction([&]() -> std::optional<QString> {
            const auto id = copyOne(uuid);
            if (id)
                RowDao(this->_db).copyByGroupId(uuid, *id);
            return id;
        });
    }

    // Marks each group and all their live rows deleted, all or nothing; returns the rows marked.
    qint64 deleteWithRows(const QStringList &uuids)
    {
        if (uuids.isEmpty())
            return 0;
        QStringList unique = uuids;
        unique.removeDuplicates();
        return this->_db->transaction([&] {
            for (const QString &uuid : unique)
                this->deleteById(uuid);
            return RowDao(this->_db).deleteByGroupIds(unique);
        });
    }
};

} // namespace korvel
