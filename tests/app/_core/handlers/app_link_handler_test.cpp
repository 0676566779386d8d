// App links reaching the running application, each passed on once in a row.
#include <QStringList>
#include <gtest/gtest.h>

#include "_core/handlers/app_link_handler.h"
#include "plugins/app_links_plugin.h"

namespace korvel {
namespace {

struct Received {
    AppLinkHandler handler;
    QStringList links;
    Received()
    {
        handler.setOnLink([this](const QString &l) { links << l; });
    }
};

TEST(AppLinkHandler, PassesEachLinkOnOnceInARow)
{
    runner::AppLinksPlugin channel({"korvel://start"});
    Received r;
    r.handler.start(channel);
    EXPECT_EQ(r.links, QStringList{"korvel://start"});

    // The start link handed over again by a second start is dropped; A, B, A all pass.
    for (const char *link : {"korvel://start", "korvel://a", "korvel://a", "korvel://b", "korvel://a"})
        channel.handOver({link});
    EXPECT_EQ(r.links, (QStringList{"korvel://start", "korvel://a", "korvel://b", "korvel://a"}));
    EXPECT_EQ(r.handler.lastLink(), QString("korvel://a"));
}

TEST(AppLinkHandler, StartsOnceAndWithoutAStartLink)
{
    runner::AppLinksPlugin channel({});
    Received r;
    r.handler.start(channel);
    r.handler.start(channel); // no second subscription
    EXPECT_TRUE(r.handler.isStarted());
    EXPECT_TRUE(r.links.isEmpty());
    EXPECT_FALSE(r.handler.lastLink());
    channel.handOver({"korvel://x"});
    EXPECT_EQ(r.links, QStringList{"korvel://x"});

    // Without a runner (no host recorded) start does nothing and stays startable.
    AppLinkHandler orphan;
    orphan.start();
    EXPECT_FALSE(orphan.isStarted());
}

} // namespace
} // namespace korvel
