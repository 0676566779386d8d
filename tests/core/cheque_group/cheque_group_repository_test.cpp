// Adding cheque groups and cheques through the repository: ordered last, stamped with the creator,
// failures returned as values.
#include "core/database/dao/group_fixture.h"
#include "cheque_group/cheque_group_repository.h"

using namespace korvel;
using namespace korvel::test;

// The soft-deleted group at order 4.0 still counts: the new group is placed at 5.0, one above it.
TEST_F(GroupDaoTest, AddedChequeGroupGoesLastAndCarriesItsCreator)
{
    addChequeGroup("old", "old", [](auto &g) {
        g.order = 4.0;
        g.isDeleted = std::optional<bool>(true);
    });
    auto g = CheckGroupsEntityCompanion::insert();
    g.uuid = QString("new");
    g.name = QString("n");
    g.importedFrom = ImportFormType::none;
    const Result<QString> added = ChequeGroupRepository::addChequeGroup(g);
    ASSERT_TRUE(added.isOk()) << added.failure().message().toStdString();
    EXPECT_EQ(added.value(), "new");
    EXPECT_EQ(raw("CheckGroups", "new")[u"order"], SqlValue(5.0));
    // created_by holds "user-7" even though the test never sets it on the entity.
    EXPECT_EQ(raw("CheckGroups", "new")[u"created_by"], SqlValue(QString("user-7")));

    // Adding the same uuid again returns a failure value instead of throwing. The failure has one
    // message, which carries SQLite's UNIQUE constraint text.
    const Result<QString> duplicate = ChequeGroupRepository::addChequeGroup(g);
    ASSERT_TRUE(duplicate.isFailure());
    EXPECT_EQ(duplicate.failure().messages.size(), 1);
    EXPECT_TRUE(duplicate.failure().message().contains("UNIQUE")) << duplicate.failure().message().toStdString();
}

TEST_F(GroupDaoTest, AddedChequesAreAllOrNone)
{
    auto cheque = [](const char *uuid) {
        auto c = CheckDetailsEntityCompanion::insert();
        c.uuid = QString(uuid);
        c.checkGroupId = QString("g");
        return c;
    };
    EXPECT_TRUE(ChequeGroupRepository::addCheques({cheque("a"), cheque("b")}).isOk());
    // The second batch conflicts on "a", so "c", inserted before it in the same call, is rolled
    // back too.
    const Result<void> failed = ChequeGroupRepository::addCheques({cheque("c"), cheque("a")});
    ASSERT_TRUE(failed.isFailure());
    EXPECT_FALSE(failed.failure().message().isEmpty());
    EXPECT_EQ(count("CheckDetails"), 2); // "c" was not kept

    // With no database mounted, addCheques returns a failure value; the database is then published
    // again for the rest of the fixture.
    AppDatabase::unpublish();
    EXPECT_TRUE(ChequeGroupRepository::addCheques({cheque("d")}).isFailure()); // nothing mounted: no throw
    AppDatabase::publish(db, folder);
}
