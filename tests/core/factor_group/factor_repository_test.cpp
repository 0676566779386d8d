// Adding invoice groups and rows through the repository: the order as given, the creator stamped,
// failures returned as values.
#include "core/database/dao/group_fixture.h"
#include "factor_group/factor_repository.h"

using namespace korvel;
using namespace korvel::test;

// With no order set the stored order is 0.0, and a creator given explicitly is stored as given.
TEST_F(GroupDaoTest, AddedFactorGroupKeepsItsOrderAndCarriesItsCreator)
{
    auto g = InvoiceGroupsEntityCompanion::insert();
    g.uuid = QString("new");
    g.name = QString("n");
    g.importedFrom = ImportFormType::none;
    g.createdBy = QString("kept");
    const Result<QString> added = FactorRepository::addFactorGroup(g);
    ASSERT_TRUE(added.isOk()) << added.failure().message().toStdString();
    EXPECT_EQ(raw("InvoiceGroups", "new")[u"order"], SqlValue(0.0));
    EXPECT_EQ(raw("InvoiceGroups", "new")[u"created_by"], SqlValue(QString("kept")));

    g.uuid = QString("second");
    // Resetting the creator to an unset value makes the repository stamp one, which is "user-7" in
    // this fixture.
    g.createdBy = Value<QString>();
    g.order = 9.5;
    ASSERT_TRUE(FactorRepository::addFactorGroup(g).isOk());
    EXPECT_EQ(raw("InvoiceGroups", "second")[u"order"], SqlValue(9.5));
    EXPECT_EQ(raw("InvoiceGroups", "second")[u"created_by"], SqlValue(QString("user-7")));

    // A companion with nothing set, uuid included: the repository returns a failure value naming
    // the uuid instead of throwing.
    auto noUuid = InvoiceGroupsEntityCompanion::insert();
    const Result<QString> failed = FactorRepository::addFactorGroup(noUuid);
    ASSERT_TRUE(failed.isFailure());
    EXPECT_TRUE(failed.failure().message().contains("uuid"));
}

// Every row goes to group "g" and differs only by uuid.
TEST_F(GroupDaoTest, AddedFactorsAreAllOrNone)
{
    auto row = [](const char *uuid) {
        auto c = InvoiceDetailsEntityCompanion::insert();
        c.uuid = QString(uuid);
        c.invoiceGroupId = QString("g");
        return c;
    };
    EXPECT_TRUE(FactorRepository::addFactors({row("a"), row("b")}).isOk());
    // The second batch repeats uuid "b", so the whole batch fails and "c" is not stored either,
    // leaving the two rows of the first batch.
    EXPECT_TRUE(FactorRepository::addFactors({row("c"), row("b")}).isFailure());
    EXPECT_EQ(count("InvoiceDetails"), 2);
}
