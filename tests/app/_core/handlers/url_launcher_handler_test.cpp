/*
 * Tests UrlLauncherHandler and RatingHandler with the opener replaced, so each URL is recorded
 * instead of launched. It covers the support chat link and its query of version, source and
 * identity, and the support mail link with its window class. It also checks the rating links,
 * tried one after another when opening fails.
 */
#include <QUrlQuery>
#include <gtest/gtest.h>

#include "_core/handlers/url_launcher_handler.h"
#include "global/korvel_global.h"
#include "preferences/korvel_preference.h"
#include "support/temp_home.h"

using namespace korvel;

namespace {

class LinksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(KorvelPreference::initSP().isOk());
        // Version name, version code and package name feed every link below. An empty source
        // override makes setAppSource pick the desktop source, which appears as
        // appSourceKey=win64.
        KorvelGlobal::instance()->setPackageInfo("5.2.0", "500200000", "com.example.korvel");
        KorvelGlobal::instance()->setDevAppSourceOverride("");
        KorvelGlobal::instance()->setAppSource();
        // Records each URL fully encoded and returns openSucceeds, so a test can make every open
        // fail and see the fallback.
        UrlLauncherHandler::setOpener([this](const QUrl &u) {
            opened << u.toString(QUrl::FullyEncoded);
            return openSucceeds;
        });
    }
    void TearDown() override
    {
        // Both hooks are reset so a later test sees neither the recorder nor the identity.
        UrlLauncherHandler::setOpener({});
        UrlLauncherHandler::setIdentityProvider({});
    }

    test::TempHome home;
    QStringList opened;
    bool openSucceeds = true;
};

TEST_F(LinksTest, SupportLinkCarriesTheContextWithEveryValueEncoded)
{
    UrlLauncherHandler::launchSupport();
    EXPECT_TRUE(opened.isEmpty()); // no address configured, nothing opened

    KorvelPreference::store().setString("supportChatUrl", "https://support.example.invalid/chat");
    UrlLauncherHandler::launchSupport();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toStdString(), "https://support.example.invalid/chat?appVersionCode=500200000&appVersionName=5.2.0"
                         "&appSourceKey=win64&mobile=&email=");

    // The values hold a blank, '+', '@' and '&'. They must come back decoded and unchanged, and
    // the '&' must not split off an extra "admin" item.
    UrlLauncherHandler::setIdentityProvider([] { return std::pair<QString, QString>("0912 345", "a+b@x.io&admin=1"); });
    const QUrlQuery query(UrlLauncherHandler::supportUrl());
    EXPECT_EQ(query.queryItemValue("email", QUrl::FullyDecoded), "a+b@x.io&admin=1");
    EXPECT_EQ(query.queryItemValue("mobile", QUrl::FullyDecoded), "0912 345");
    EXPECT_FALSE(query.hasQueryItem("admin"));
}

TEST_F(LinksTest, SupportEmailReportsTheWindowClass)
{
    KorvelPreference::store().setString("supportEmailAddress", "help@example.invalid");
    // Width to class: 500 and 700 give mobile, 900 tablet, 1100 normal desktop and 1300 large
    // desktop.
    for (const auto &[width, cls] : std::vector<std::pair<int, QString>>{
             {500, "mobile"}, {700, "mobile"}, {900, "tablet"}, {1100, "normal desktop"}, {1300, "large desktop"}}) {
        const QUrlQuery q(UrlLauncherHandler::supportEmailUrl(width));
        const QString body = q.queryItemValue("body", QUrl::FullyDecoded);
        EXPECT_TRUE(body.endsWith("screenSize: " + cls)) << width;
        EXPECT_TRUE(body.contains("appVersion: 5.2.0 (500200000)\n"));
        EXPECT_EQ(q.queryItemValue("to", QUrl::FullyDecoded), "help@example.invalid");
        EXPECT_EQ(q.queryItemValue("view"), "cm");
    }
}

TEST_F(LinksTest, RatingOpensTheStoreAppThenItsWebPageAndNothingForTheDesktop)
{
    RatingHandler::rateApp();
    EXPECT_TRUE(opened.isEmpty()); // win64 has no store page

    KorvelPreference::store().setString("storeWebPrefix.google", "https://store.example.invalid/details");
    KorvelGlobal::instance()->setDevAppSourceOverride("google");
    KorvelGlobal::instance()->setAppSource();
    // Every open fails, so after the store-app link the web page is tried too, and both URLs are
    // recorded in that order.
    openSucceeds = false;
    RatingHandler::rateApp();
    EXPECT_EQ(opened, QStringList({"market://details?id=com.example.korvel",
                                   "https://store.example.invalid/details?id=com.example.korvel"}));
    KorvelPreference::store().setString("storeWebPrefix.anardooni", "https://ios.example.invalid/app/");
    // The prefix is followed by the package name with its dots removed.
    EXPECT_EQ(RatingHandler::storeWebPage("anardooni", "com.example.korvel").toString(),
              "https://ios.example.invalid/app/comexamplekorvel");
    // Back to the desktop source so later tests start from it.
    KorvelGlobal::instance()->setDevAppSourceOverride("");
    KorvelGlobal::instance()->setAppSource();
}

} // namespace
