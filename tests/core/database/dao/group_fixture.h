/*
 * Test fixture built on the temporary workspace database. It routes change stamps through an
 * in-memory store and a settable clock, installs a fixed acting member, and pins two process-wide
 * calculation settings. TearDown removes these hooks before the base class closes the database,
 * because the store and clock lambdas capture the fixture. Each add helper fills a companion with
 * defaults, lets an optional callback override any field, and inserts it through BaseDao. raw
 * reads one stored row back by uuid so tests can check individual columns, and the free helpers
 * turn result lists into id lists that can be compared.
 */
#pragma once
// A mounted workspace database with a fixed change clock, an acting team member, and helpers that
// store cheque and invoice groups with their rows.
#include "global/korvel_global.h"
#include "database/dao/base_dao.h"
#include "database/operation_log_identity.h"
#include "database/tables/check_details_entity_table.h"
#include "database/tables/check_groups_entity_table.h"
#include "database/tables/invoice_details_entity_table.h"
#include "database/tables/invoice_groups_entity_table.h"
#include "database/tables/media_entity_table.h"
#include "core/database/database_fixture.h"

#include <QDate>
#include <QDateTime>

namespace korvel::test {

// Identity provider that returns the same member on every call; its first field, user-7, is the
// value a copied group records in created_by.
class ActingMember final : public OperationLogIdentityProvider {
public:
    std::optional<Member> currentMember() const override
    {
        return Member{QStringLiteral("user-7"), QStringLiteral("Sara"), QString(), QString(), QStringLiteral("owner")};
    }
};

class GroupDaoTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Both lambdas capture this, so they must be cleared in TearDown before the fixture is
        // destroyed; the stored value starts as "[]".
        ChangeStamp::setStore([this] { return _syncClientDate; }, [this](const QString &v) { _syncClientDate = v; });
        // The clock reads now on each call, so a test can move time by assigning to now.
        ChangeStamp::setClock([this] { return now; });
        OperationLogIdentityProvider::install(std::make_shared<ActingMember>());
        // Called in both SetUp and TearDown so that no test starts or ends with a device id cached
        // by another test.
        OperationLogIdentityProvider::resetCachedDeviceId();
        // These global settings are set for every test and are not restored in TearDown.
        KorvelGlobal::instance()->setDefaultRoundType(RoundType::none);
        KorvelGlobal::instance()->setPlusInterest(true);
    }
    void TearDown() override
    {
        // Hooks are removed before DatabaseTest::TearDown closes the database.
        OperationLogIdentityProvider::install(nullptr);
        OperationLogIdentityProvider::resetCachedDeviceId();
        ChangeStamp::setStore({}, {});
        ChangeStamp::setClock({});
        DatabaseTest::TearDown();
    }

    // Local midnight of day n after 1 March 2024, in epoch ms.
    static qint64 day(int n) { return QDate(2024, 3, 1).addDays(n).startOfDay().toMSecsSinceEpoch(); }

    // Defaults are filled first and edit runs after them, so a caller can override any default,
    // including the offset date of day 0.
    void addChequeGroup(const QString &uuid, const QString &name, std::function<void(CheckGroupsEntityCompanion &)> edit = {})
    {
        auto g = CheckGroupsEntityCompanion::insert();
        g.uuid = uuid;
        g.name = name;
        g.importedFrom = ImportFormType::none;
        g.offsetDate = std::optional<qint64>(day(0));
        if (edit)
            edit(g);
        BaseDao<CheckGroupsEntityTable>(db).insertOne(g);
    }
    // isDeleted is always written explicitly, so a deleted row is still stored and tests can check
    // that it is left out.
    void addCheque(const QString &group, const QString &uuid, double price, qint64 date, bool deleted = false,
                   const QString &description = {})
    {
        auto c = CheckDetailsEntityCompanion::insert();
        c.uuid = uuid;
        c.checkGroupId = group;
        c.price = price;
        c.date = date;
        c.description = description;
        c.isDeleted = std::optional<bool>(deleted);
        BaseDao<CheckDetailsEntityTable>(db).insertOne(c);
    }
    void addInvoiceGroup(const QString &uuid, const QString &name, std::function<void(InvoiceGroupsEntityCompanion &)> edit = {})
    {
        auto g = InvoiceGroupsEntityCompanion::insert();
        g.uuid = uuid;
        g.name = name;
        g.importedFrom = ImportFormType::none;
        if (edit)
            edit(g);
        BaseDao<InvoiceGroupsEntityTable>(db).insertOne(g);
    }
    // days becomes a daily settlement duration; for example, A's row on day 0 with 5 days is the
    // one the tests treat as raas day 5.
    void addInvoice(const QString &group, const QString &uuid, double price, qint64 date, qint64 days = 0,
                    bool deleted = false, const QString &description = {})
    {
        auto c = InvoiceDetailsEntityCompanion::insert();
        c.uuid = uuid;
        c.invoiceGroupId = group;
        c.price = price;
        c.date = date;
        c.settlementDuration = days;
        c.settlementType = SettlementPeriodEnum::daily;
        c.description = description;
        c.isDeleted = std::optional<bool>(deleted);
        BaseDao<InvoiceDetailsEntityTable>(db).insertOne(c);
    }
    void addMedia(const QString &uuid)
    {
        // Raw SQL insert whose file path is built from the uuid; for example, m1 gives
        // /x/images/m1.jpg.
        db->insert(QStringLiteral("INSERT INTO \"Media\" (\"uuid\", \"file_path\") VALUES (?, ?)"),
                   {uuid, QStringLiteral("/x/images/") + uuid + QStringLiteral(".jpg")});
    }

    SqlRow raw(const QString &table, const QString &uuid)
    {
        // The table name is spliced into the SQL text while uuid is bound as a parameter; the
        // first matching row is returned.
        return db->select(QStringLiteral("SELECT * FROM \"%1\" WHERE \"uuid\" = ?").arg(table), {uuid}).at(0);
    }

    // Default clock value in epoch milliseconds, read live by the clock installed in SetUp.
    qint64 now = 1'700'000'000'000;

private:
    QString _syncClientDate = QStringLiteral("[]");
};

// Collects the chosen id member of each model, keeping the list's order so it can be compared with
// an expected order.
template <typename Model>
QStringList idsOf(const std::vector<Model> &groups, QString Model::*id)
{
    QStringList ids;
    for (const Model &g : groups)
        ids << g.*id;
    return ids;
}

inline QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// Builds the expected descending order from an ascending list, which holds only where no two
// groups tie on the sort key.
inline QStringList reversed(const QStringList &l)
{
    QStringList r;
    for (auto it = l.crbegin(); it != l.crend(); ++it)
        r << *it;
    return r;
}

} // namespace korvel::test
