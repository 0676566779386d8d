// Renders the sign-in page and the four team screens in Persian and English, light and dark, into
// <build>/gallery, and checks that each lays itself out in the reading direction of its language.
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "support/gallery_host.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "core/hollbex_payment/account_fixture.h"
#include "settings/team/add_member_screen.h"
#include "settings/team/member_permissions_screen.h"
#include "settings/team/member_permissions_vm.h"
#include "settings/team/member_profile_screen.h"
#include "settings/team/member_profile_vm.h"
#include "settings/team/sign_in_screen.h"
#include "settings/team/team_members_screen.h"
#include "settings/team/team_members_vm.h"
#include "support/gallery_look.h"
#include "support/visible_text.h"

using namespace korvel;
using test::Look;

namespace {

// Each test runs once per Look, a language and light or dark pair, on top of the account fixture
// that provides the fake account, member ids and signIn.
class TeamGallery : public test::AccountFixture, public ::testing::WithParamInterface<Look> {
protected:
    void SetUp() override
    {
        test::AccountFixture::SetUp();
        // After the preferences were read again, which brings back the stored language.
        rtl = test::applyLook(GetParam());
        // The two devices are stamped now and 86400000 ms, one day, earlier, so the profile shows
        // two different last-seen times.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        auto &devices = account.member(memberId)->devices;
        devices.append({QStringLiteral("c-1"), QStringLiteral("Korvel Desktop (Linux, Debian 12)"), now, QStringLiteral("2.4.0"), QStringLiteral("linux64")});
        devices.append({QStringLiteral("c-2"), QStringLiteral("Galaxy A54"), now - 86400000, QStringLiteral("2.3.1"), QStringLiteral("google")});
        // With these two devices and a limit of 2, the profile test below expects the device-usage
        // widget to report overLimit.
        account.member(memberId)->deviceLimit = 2;
        account.member(memberId)->email = QStringLiteral("member@example.com");
    }
    void TearDown() override
    {
        // The base fixture is torn down first, then the default look is restored so the next
        // parameter starts from it.
        test::AccountFixture::TearDown();
        test::restoreDefaultLook();
    }
    // Places the content on a page background at the given size and returns the only owner of the
    // result; 1000×900 unless a test asks otherwise.
    std::unique_ptr<QWidget> host(QWidget *content, QSize size = {1000, 900})
    {
        return test::hostOnPageBackground(content, size);
    }
    void save(QWidget *w, const QString &what)
    {
        // Pending layout and paint events run first, so the grab shows the finished screen.
        QApplication::processEvents();
        const Look l = GetParam();
        // For example, "members" in Persian dark gives team_members_fa_dark.png in the gallery
        // folder.
        const QString file = QString("%1/team_%2_%3_%4.png").arg(test::galleryDir(), what, l.lang, l.light ? "light" : "dark");
        const QImage shot = w->grab().toImage();
        // A null image or a failed write stops the test and prints the path.
        ASSERT_FALSE(shot.isNull());
        ASSERT_TRUE(shot.save(file)) << file.toStdString();
    }
    // The widget's centre lies on the reading side of the window.
    void expectOnStartSide(QWidget *w)
    {
        ASSERT_TRUE(w);
        // The centre in window coordinates: for a 100-wide widget at x 700 in a 1000-wide window,
        // x is 750 against a middle of 500, which passes only for right-to-left.
        const int x = w->mapTo(w->window(), QPoint(0, 0)).x() + w->width() / 2;
        const int mid = w->window()->width() / 2;
        if (rtl)
            EXPECT_GT(x, mid) << w->objectName().toStdString();
        else
            EXPECT_LT(x, mid) << w->objectName().toStdString();
    }
    // Processes events for up to 10 s until the condition holds and returns false on timeout;
    // callers wrap it in ASSERT.
    static bool wait(const std::function<bool()> &cond) { return QTest::qWaitFor(cond, 10000); }
    // Set in SetUp from the applied look and read by expectOnStartSide.
    bool rtl = false;
};

} // namespace

TEST_P(TeamGallery, SignInPage)
{
    // The page is not deleted here; it lives inside the widget returned by host.
    auto *page = new SignInScreen;
    auto w = host(page, {900, 700});
    QApplication::processEvents();
    EXPECT_EQ(page->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // missingTexts lists expected strings it cannot find; joining them makes an empty result the
    // passing case and puts any missing text in the failure message.
    EXPECT_EQ(test::missingTexts(w.get(), {S::current().signInDescription(), S::current().oldAppDataMigrationSmsSubmit()})
                  .join(" | ")
                  .toStdString(),
              "");
    EXPECT_EQ(page->findChild<QWidget *>("signOutButton")->isVisible(), false) << "nobody is signed in yet";
    // The helper's list has to be empty; joining it by lines shows any entry in the failure
    // message.
    EXPECT_EQ(test::cutTexts(w.get()).join("\n").toStdString(), "");
    save(w.get(), "sign_in");
    // Signing in while the page is on screen checks that it swaps to the signed-in part in place.
    signIn(test::ownerMobile);
    QApplication::processEvents();
    EXPECT_TRUE(page->findChild<QWidget *>("signOutButton")->isVisible()) << "the signed-in part replaced the form";
    EXPECT_EQ(test::missingTexts(w.get(), {S::current().logout()}).join(" | ").toStdString(), "");
    EXPECT_EQ(test::cutTexts(w.get()).join("\n").toStdString(), "");
    save(w.get(), "signed_in");
}

TEST_P(TeamGallery, MemberListProfileAndPermissions)
{
    signIn(test::ownerMobile);
    auto *list = new TeamMembersScreen;
    auto lw = host(list);
    // The fixture's team has three members, so the list is ready once three tiles exist.
    ASSERT_TRUE(wait([&] { return list->findChildren<QWidget *>("memberTile").size() == 3; }));
    QApplication::processEvents();
    // value(0) gives null when no avatar exists, which the ASSERT in expectOnStartSide catches.
    expectOnStartSide(list->findChildren<QWidget *>("memberAvatarIcon").value(0));
    save(lw.get(), "members");

    auto *profile = new MemberProfileScreen(memberId);
    auto pw = host(profile, {1000, 1100});
    ASSERT_TRUE(wait([&] { return profile->controller()->fetchedMember().has_value(); }));
    QApplication::processEvents();
    expectOnStartSide(profile->findChildren<QWidget *>("memberPill").value(0));
    const auto devices = profile->findChildren<QWidget *>("deviceRow");
    ASSERT_EQ(devices.size(), 2);
    // The first device row comes from the linux64 device added in SetUp, which maps to the desktop
    // icon.
    EXPECT_EQ(devices.at(0)->property("deviceIcon").toString(), "DesktopVersion");
    EXPECT_EQ(profile->findChild<QWidget *>("deviceUsage")->property("overLimit").toBool(), true);
    save(pw.get(), "profile");

    auto *permissions = new MemberPermissionsScreen(memberId);
    auto mw = host(permissions, {1000, 1000});
    ASSERT_TRUE(wait([&] { return !permissions->controller()->loadedEntries().isEmpty(); }));
    // One permission is switched off before the shot, so the image shows an edited, unsaved state.
    permissions->controller()->setValue("edit_factor_group", false);
    QApplication::processEvents();
    save(mw.get(), "permissions");
}

TEST_P(TeamGallery, AddMemberForm)
{
    signIn(test::adminMobile);
    auto *form = new AddMemberScreen;
    auto w = host(form, {900, 800});
    form->findChild<AppTextField *>("fullNameField")->setText(QStringLiteral("Sara"));
    // A limit of 0 is invalid, so after _validate the shot includes the limit error next to a
    // filled name.
    form->findChild<AppTextField *>("deviceLimitField")->setText(QStringLiteral("0"));
    form->_validate();
    QApplication::processEvents();
    expectOnStartSide(form->findChild<QWidget *>("mobileSegment"));
    EXPECT_TRUE(form->findChild<QWidget *>("limitError")->isVisible());
    save(w.get(), "add_member");
}

// One instance per look from allLooks, named by lookName.
INSTANTIATE_TEST_SUITE_P(Looks, TeamGallery, test::allLooks(), test::lookName);
