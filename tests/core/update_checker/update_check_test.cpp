// The update check against the fake backend for every update status and for broken answers, the
// reading of the what's-new asset, and the rule that offers what's new once per version.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "global/korvel_global.h"
#include "support/fake_backend.h"
#include "update_checker/check_update_controller.h"
#include "update_checker/latest_change_model.h"
#include "update_checker/update_check_repository.h"

using namespace korvel;
using Json = nlohmann::ordered_json;

namespace {

struct StatusCase {
    // data is the answer's data field; the discarded value marks a case whose answer has no data
    // at all. status is empty when parsing succeeds without a known status.
    const char *name;
    Json data;
    bool success;
    std::optional<UpdateStatus> status;
    bool prompts;
};

class UpdateCheck : public ::testing::TestWithParam<StatusCase> {
protected:
    void SetUp() override { ASSERT_TRUE(backend.start()); }
    test::FakeBackend backend;
};

TEST_P(UpdateCheck, EndsInSuccessOrFailureAndPromptsOnlyForAnUpdate)
{
    const StatusCase &c = GetParam();
    // For the no-data case the handler answers with only a status of 0.
    if (c.data.is_discarded())
        backend.on("/public/check-update", [](const auto &) { return test::FakeBackend::json(Json{{"status", 0}}); });
    else
        backend.setUpdateData(c.data);
    // A repository is built on each call, with the fake's URL and a fixed key.
    CheckUpdateController ctl([this](CheckUpdateDto dto) {
        return UpdateCheckRepository(backend.baseUrl(), QStringLiteral("test-key")).checkUpdate(std::move(dto));
    });
    QList<bool> loadingSeen;
    // Records the loading flag each time the status changes.
    QObject::connect(&ctl, &CheckUpdateController::statusChanged, [&] { loadingSeen << ctl.status().isLoading(); });
    ASSERT_TRUE(test::awaitTask([&]() -> QCoro::Task<bool> {
        co_await ctl.checkUpdate();
        co_return true;
    }()));
    // Exactly two changes are seen: loading first, then one final state.
    ASSERT_EQ(loadingSeen, QList<bool>({true, false})) << "loading first, then a final state";
    ASSERT_EQ(ctl.status().isSuccess(), c.success);
    EXPECT_EQ(ctl.status().isFailure(), !c.success) << "a broken answer must not stay loading";
    if (c.success) {
        const CheckUpdateModel m = *ctl.status().valueOrNull();
        EXPECT_EQ(m.status, c.status);
        EXPECT_EQ(m.asksToUpdate(), c.prompts);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, UpdateCheck,
    ::testing::Values(
        StatusCase{"needsUpdate", Json{{"latestVersionName", nullptr}, {"updateStatus", "needs_update"}}, true,
                   UpdateStatus::needs_update, true},
        StatusCase{"forceUpdate", Json{{"latestVersionName", "6.0"}, {"updateLink", "https://x.example/d"}, {"updateStatus", "force_update"}},
                   true, UpdateStatus::force_update, true},
        StatusCase{"updated", Json{{"updateStatus", "updated"}}, true, UpdateStatus::updated, false},
        StatusCase{"unknownText", Json{{"updateStatus", "later"}}, true, std::nullopt, false},
        StatusCase{"statusMissing", Json{{"latestVersionName", "6.0"}}, false, std::nullopt, false},
        StatusCase{"statusNotText", Json{{"updateStatus", 3}}, false, std::nullopt, false},
        StatusCase{"dataNotObject", Json::array(), false, std::nullopt, false},
        StatusCase{"noData", Json::value_t::discarded, false, std::nullopt, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(UpdateCheckRequest, PostsTheBuildsSourceAndNumberWithTheApiKey)
{
    test::FakeBackend backend;
    ASSERT_TRUE(backend.start());
    CheckUpdateDto dto;
    dto.appSourceKey = "win64";
    dto.versionCode = "500100000";
    const auto r = test::awaitTask(UpdateCheckRepository(backend.baseUrl(), "key-1").checkUpdate(dto));
    ASSERT_TRUE(r && r->isOk());
    const auto requests = backend.requestsTo("/public/check-update");
    ASSERT_EQ(requests.size(), 1u);
    // The body carries a fixed appKey of korvel next to the build's source and version code, in
    // that order. The key travels in the api-key header.
    EXPECT_EQ(requests[0].json().dump(), R"({"appKey":"korvel","appSourceKey":"win64","versionCode":"500100000"})");
    EXPECT_EQ(requests[0].headers.value("api-key"), "key-1");
    // updateStatusText prefixes the enum's name with UpdateStatus.
    EXPECT_EQ(updateStatusText(UpdateStatus::needs_update), "UpdateStatus.needs_update");
}

TEST(UpdateCheckRequest, AServerErrorIsAFailure)
{
    test::FakeBackend backend;
    ASSERT_TRUE(backend.start());
    backend.failWithHttpStatus("/public/check-update", 500);
    const auto r = test::awaitTask(UpdateCheckRepository(backend.baseUrl(), "k").checkUpdate({}));
    ASSERT_TRUE(r);
    // An HTTP 500 yields a failure result rather than no result at all.
    EXPECT_TRUE(r->isFailure());
}

// ---- what's new ----

const QByteArray kAsset = R"([
  {"versionCode": "2", "title": {"fa": "نسخه ۲", "en": "Version 2"},
   "values": [{"fa": "یک", "en": "One"}, {"fa": "دو", "en": "Two"}], "images": [{"fa": "a.png", "en": "b.png"}]},
  {"versionCode": "1", "title": {"fa": "نسخه ۱"}, "values": []}
])";

TEST(LatestChanges, ResolvesEntriesForTheLanguageInAssetOrder)
{
    // Each entry's title, values and images resolve to their fa texts, kept in asset order.
    const auto fa = LatestChangeModel::listFromJson(kAsset, "fa");
    ASSERT_TRUE(fa.isOk()) << fa.failure().message().toStdString();
    ASSERT_EQ(fa.value().size(), 2);
    EXPECT_EQ(fa.value()[0], (LatestChangeModel{"نسخه ۲", {"یک", "دو"}, {"a.png"}}));
    EXPECT_EQ(fa.value()[1].title, "نسخه ۱");
}

TEST(LatestChanges, AnEntryWithoutTheLanguageOrAVersionFailsTheWholeSheet)
{
    // The whole list fails when any entry lacks the language, when an entry has no versionCode,
    // when the asset is an object rather than an array, or when it is not JSON.
    EXPECT_TRUE(LatestChangeModel::listFromJson(kAsset, "en").isFailure()) << "the second entry has no English title";
    EXPECT_TRUE(LatestChangeModel::listFromJson(R"([{"title": {"en": "x"}}])", "en").isFailure());
    EXPECT_TRUE(LatestChangeModel::listFromJson(R"({"versionCode": "1"})", "en").isFailure());
    EXPECT_TRUE(LatestChangeModel::listFromJson("not json", "en").isFailure());
}

TEST(LatestChanges, TheShippedAssetReadsInBothLanguages)
{
    // The asset root points at the source tree and is reset to empty afterwards, so later tests do
    // not read from it.
    LatestChangeModel::setAssetRoot(QStringLiteral(KORVEL_SOURCE_DIR));
    for (const char *lang : {"fa", "en"}) {
        const auto r = LatestChangeModel::readAsset(lang);
        ASSERT_TRUE(r.isOk()) << lang << ": " << r.failure().message().toStdString();
        EXPECT_FALSE(r.value().isEmpty());
    }
    LatestChangeModel::setAssetRoot({});
}

// The newest entry is the running version's, named as the status bar names it.
TEST(LatestChanges, TheNewestEntryNamesTheRunningVersion)
{
    LatestChangeModel::setAssetRoot(QStringLiteral(KORVEL_SOURCE_DIR));
    for (const char *lang : {"fa", "en"}) {
        const auto r = LatestChangeModel::readAsset(lang);
        ASSERT_TRUE(r.isOk()) << lang;
        ASSERT_FALSE(r.value().isEmpty());
        // The first entry's title must contain the build's version name, in both languages.
        EXPECT_TRUE(r.value().first().title.contains(QStringLiteral(KORVEL_VERSION_NAME)))
            << lang << ": " << r.value().first().title.toStdString();
    }
    LatestChangeModel::setAssetRoot({});
}

struct ShowCase {
    const char *running;
    const char *recorded;
    bool force;
    bool shows;
};

TEST(LatestChanges, OpensOncePerVersionOrOnDemand)
{
    const ShowCase cases[] = {
        {"5.1.0", "5.0.0", false, true},  // first start after an update
        {"5.1.0", "5.1.0", false, false}, // the next start
        {"5.1.0", "", false, true},       // nothing recorded yet
        {"5.1.0", "5.1.0", true, true},   // from the settings page
    };
    // What's new shows when the recorded version differs from the running one or is empty, or when
    // forced; otherwise it stays closed.
    for (const ShowCase &c : cases)
        EXPECT_EQ(LatestChangeModel::shouldShow(c.running, c.recorded, c.force), c.shows)
            << c.running << " / " << c.recorded << " / " << c.force;
}

} // namespace
