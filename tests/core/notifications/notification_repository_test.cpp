// The inbox rows: what a push message stores, one row per message however often it arrives
// (several devices of a team, a redelivery), soft deletes that a sync cannot undo, and the inbox
// controller's list and statuses.
#include <gtest/gtest.h>

#include "core/database/database_fixture.h"
#include "database/dao/notification_dao.h"
#include "notifications/notification_repository.h"
#include "notifications/notifications_controller.h"

using namespace korvel;

namespace {

// The repository works on the database this fixture sets up; the test at the end without the
// fixture shows every call failing when none is there.
class NotificationRows : public test::DatabaseTest {
protected:
    NotificationRepository repo;
};

TEST_F(NotificationRows, AMessageIsStoredWithItsTimes)
{
    // The arguments are body, time in milliseconds, title and message id, and the time is stored
    // both as the scheduled time and as the notification id.
    const auto uuid = repo.insertNotification("Body", 1'700'000'012'345, "Title", "msg-1");
    ASSERT_TRUE(uuid.isOk()) << uuid.failure().message().toStdString();
    const auto rows = repo.getAllNotifications();
    ASSERT_TRUE(rows.isOk());
    ASSERT_EQ(rows.value().size(), 1u);
    const NotificationModel &n = rows.value()[0];
    EXPECT_EQ(n.uuid, uuid.value());
    EXPECT_EQ(n.title, "Title");
    EXPECT_EQ(n.body, "Body");
    EXPECT_EQ(n.scheduledAt, 1'700'000'012'345);
    EXPECT_EQ(n.notifId, 1'700'000'012'345) << "the whole time, not the local notification's id";
    EXPECT_FALSE(n.relatedItemId.has_value());
    // The new row starts live with syncVer 0, and its creation and change stamps are set by the
    // insert.
    EXPECT_GT(n.createdAt, 0);
    EXPECT_EQ(n.isDeleted, false);
    EXPECT_EQ(n.syncVer, 0);
    EXPECT_GT(n.changedAt.value_or(0), 0);
}

TEST_F(NotificationRows, OneMessageIsOneRowOnEveryDeviceAndStaysDeletedOnceCleared)
{
    // The same message id gives the same row id on every device, so synced copies meet as one row.
    EXPECT_EQ(NotificationRepository::uuidForMessage("msg-7"), NotificationRepository::uuidForMessage("msg-7"));
    EXPECT_NE(NotificationRepository::uuidForMessage("msg-7"), NotificationRepository::uuidForMessage("msg-8"));
    // A second delivery with the same message id returns the first row's uuid and adds no row,
    // even though its time differs.
    const auto first = repo.insertNotification("b", 1, "t", "msg-7");
    const auto again = repo.insertNotification("b", 2, "t", "msg-7");
    ASSERT_TRUE(first.isOk() && again.isOk());
    EXPECT_EQ(first.value(), again.value());
    EXPECT_EQ(count("Notifications"), 1);

    // Clearing marks rows as deleted rather than removing them, and a later insert for a cleared
    // message id leaves the row deleted instead of reviving it.
    ASSERT_TRUE(repo.deleteAllNotifications().isOk());
    EXPECT_TRUE(repo.getAllNotifications().value().empty());
    EXPECT_EQ(count("Notifications", "is_deleted = 1"), 1) << "cleared rows are marked, so a sync sends the deletion";
    ASSERT_TRUE(repo.insertNotification("b", 3, "t", "msg-7").isOk());
    EXPECT_TRUE(repo.getAllNotifications().value().empty()) << "a redelivered message does not come back";
}

TEST_F(NotificationRows, MessagesWithoutAnIdAndInTheSameMillisecondAreSeparateRows)
{
    // Without a message id each insert gets its own uuid, even with the same time, body and title.
    const auto a = repo.insertNotification("b", 5, "t");
    const auto b = repo.insertNotification("b", 5, "t");
    ASSERT_TRUE(a.isOk() && b.isOk());
    EXPECT_NE(a.value(), b.value());
    EXPECT_EQ(repo.getAllNotifications().value().size(), 2u);
}

TEST_F(NotificationRows, DeletingOneMarksItAndAnUnknownUuidFails)
{
    const QString keep = repo.insertNotification("b", 1, "keep", "k").value();
    const QString gone = repo.insertNotification("b", 2, "gone", "g").value();
    ASSERT_TRUE(repo.deleteNotification(gone).isOk());
    const auto rows = repo.getAllNotifications().value();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].uuid, keep);
    // Deleting a row that is already marked fails just like an unknown uuid does, because only
    // live rows match.
    EXPECT_TRUE(repo.deleteNotification(gone).isFailure()) << "no live row any more";
    EXPECT_TRUE(repo.deleteNotification("nope").isFailure());
}

TEST_F(NotificationRows, ControllerListsDeletesAndClears)
{
    repo.insertNotification("1", 1, "one", "1");
    repo.insertNotification("2", 2, "two", "2");
    repo.insertNotification("3", 3, "three", "3");
    // The controller has already loaded the rows when it is constructed, as its fetch status and
    // its list of three show, and the oldest comes first.
    NotificationsController c;
    ASSERT_TRUE(c.fetchStatus().isSuccess());
    ASSERT_EQ(c.notifications().size(), 3u);
    EXPECT_EQ(c.notifications()[0].title, "one") << "oldest first";
    const QString two = c.notifications()[1].uuid;
    c.deleteOne(two);
    EXPECT_TRUE(c.deleteOneStatus().isSuccess());
    ASSERT_EQ(c.notifications().size(), 2u);
    // Deleting the same uuid again fails and leaves the list as it was.
    c.deleteOne(two);
    EXPECT_TRUE(c.deleteOneStatus().isFailure());
    EXPECT_EQ(c.notifications().size(), 2u) << "a failed delete leaves the list";
    c.deleteAll();
    EXPECT_TRUE(c.deleteAllStatus().isSuccess());
    EXPECT_TRUE(c.notifications().empty());
    // A fresh controller loads the rows again and finds none, since every row is now marked
    // deleted.
    EXPECT_TRUE(NotificationsController().notifications().empty()) << "reopening shows nothing";
}

// With no database set up, each call reports a failure result instead of throwing.
TEST(NotificationRowsUnmounted, FailuresAreReturnedNotThrown)
{
    NotificationRepository repo;
    EXPECT_TRUE(repo.getAllNotifications().isFailure());
    EXPECT_TRUE(repo.insertNotification("b", 1, "t").isFailure());
    NotificationsController c;
    EXPECT_TRUE(c.fetchStatus().isFailure());
}

} // namespace
