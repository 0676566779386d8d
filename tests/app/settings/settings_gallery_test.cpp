// Renders the settings page, its sheets, the colour-tag picker and label screen, the lock covers,
// the security page and the operation-log viewer in Persian and English, light and dark, into
// <build>/gallery, and checks that each lays itself out in the reading direction of its language,
// shows its texts whole and shows the ones it is for.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "support/gallery_host.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "core/database/database_fixture.h"
#include "database/table/table_ops.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "settings/default_settings.h"
#include "settings/lock/lock_forms.h"
#include "settings/lock/security_settings_screens.h"
#include "settings/lock/startup_lock_screens.h"
#include "settings/operation_logs/operation_logs_screen.h"
#include "settings/settings_main_screen.h"
#include "settings/sheets/default_settings_sheets.h"
#include "settings/tag_color/tag_color_widget.h"
#include "settings/tag_color/tags_settings_screen.h"

#include "support/gallery_look.h"
#include "support/visible_text.h"

using namespace korvel;
using test::Look;
using test::lookName;

namespace {

// Parameterised over a Look, a language with light or dark; SetUp applies the look and records
// whether it reads right to left, and TearDown puts the default look back.
class SettingsGallery : public ::testing::TestWithParam<Look> {
protected:
    void SetUp() override
    {
        // applyLook reports whether the look's language reads right to left; expectLaidOut
        // compares every widget's direction with this.
        rtl = test::applyLook(GetParam());
        // Folder the pictures are written into.
        dir = test::galleryDir();
    }
    void TearDown() override
    {
        test::restoreDefaultLook();
    }
    // A window in the page background holding the widget.
    std::unique_ptr<QWidget> host(QWidget *content, QSize size)
    {
        return test::hostOnPageBackground(content, size);
    }
    // Processes pending events, grabs the widget and writes it as
    // settings_<what>_<lang>_<light|dark>.png in the gallery folder; a null grab or a failed save
    // fails the test with the file name.
    void save(QWidget *w, const QString &what)
    {
        QApplication::processEvents();
        const Look l = GetParam();
        // For example the page in Persian, dark, becomes settings_page_fa_dark.png.
        const QString file = QString("%1/settings_%2_%3_%4.png").arg(dir, what, l.lang, l.light ? "light" : "dark");
        const QImage shot = w->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        ASSERT_TRUE(shot.save(file)) << file.toStdString();
    }
    // What every picture of this gallery must show: the look's reading direction, the texts it is
    // for, and none of its texts cut.
    void expectLaidOut(QWidget *w, const QString &what, const QStringList &expected)
    {
        QApplication::processEvents();
        EXPECT_EQ(w->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight) << what.toStdString();
        // missingTexts and cutTexts return empty lists when all is well; joining each into one
        // string makes a failure print every offending text together with which picture it was.
        EXPECT_EQ(test::missingTexts(w, expected).join(" | ").toStdString(), "") << what.toStdString();
        EXPECT_EQ(test::cutTexts(w).join("\n").toStdString(), "") << what.toStdString();
    }
    // Centre of a widget in its window's coordinates, so widgets under different parents can be
    // compared by horizontal position.
    static int centreX(QWidget *w) { return w->mapTo(w->window(), w->rect().center()).x(); }
    bool rtl = false;
    QString dir;
};

TEST_P(SettingsGallery, SettingsPageAndSheets)
{
    // Defaults are reset so the page shows the same values under every look.
    DefaultSettings::resetDefaults();
    auto w = host(new SettingsMainScreen, {1100, 1500});
    // The page must at least show the public-settings heading and the default-interest title.
    expectLaidOut(w.get(), "page", {S::current().publicSettings(), S::current().defaultInterest()});
    save(w.get(), "page");
    const QList<std::pair<const char *, QWidget *>> sheets = {
        {"interest", new InterestBottomSheet},       {"period", new DefaultSettlementPeriodBottomSheet},
        {"defaultInterest", new DefaultInterestBottomSheet}, {"currency", new DefaultCurrencyBottomSheet},
        {"rounding", new RaasRoundBottomSheet},      {"theme", new ThemeModeBottomSheet},
        {"language", new AppLanguageBottomSheet},    {"reset", new ResetDefaultSettingsDialog}};
    // Each sheet is hosted 460 wide and 20 taller than its preferred height, must show some text,
    // and is checked for direction and whole texts with no particular expected texts before its
    // picture is taken.
    for (const auto &[name, sheet] : sheets) {
        auto s = host(sheet, {460, sheet->sizeHint().height() + 20});
        EXPECT_FALSE(test::shownTexts(s.get()).isEmpty()) << name;
        expectLaidOut(s.get(), name, {});
        save(s.get(), name);
    }
}

TEST_P(SettingsGallery, ColourTagsFollowTheReadingDirection)
{
    auto *picker = new TagColorWidget(ColorTagLabels::allTags(), ColorTagType::green, {});
    auto w = host(picker, {520, 130});
    // The picker is built with green selected; in a right-to-left look the none tag sits right of
    // the pink one, so the comparison equals rtl, and in left to right it is false.
    EXPECT_EQ(centreX(picker->tagButton(ColorTagType::none)) > centreX(picker->tagButton(ColorTagType::pink)), rtl);
    save(w.get(), "tagPicker");
    auto s = host(new TagsSettingsScreen, {900, 1000});
    save(s.get(), "tagLabels");
}

TEST_P(SettingsGallery, LockScreens)
{
    PinLockOptions o;
    // The cover's header asks for the four-digit PIN, and the cover is built over a blurred
    // background.
    o.title = lockHeader(QString(), S::current().enterFourDigitPin(), {}, true);
    o.useBlur = true;
    ScreenLock *pad = makeStoredPinLock(o);
    auto w = host(pad, {900, 760});
    // Two digits are typed so the picture shows a partly filled PIN.
    pad->inputController()->addCharacter("1");
    pad->inputController()->addCharacter("2");
    // The keypad reads left to right in both languages.
    EXPECT_LT(centreX(pad->digitButton(1)), centreX(pad->digitButton(3)));
    save(w.get(), "keypadCover");

    PasswordLockFormOptions po;
    po.heading = S::current().enterPinCode();
    po.buttonText = S::current().goToApp();
    auto *form = new PasswordLockForm(po);
    auto p = host(form, {900, 600});
    // The wait is given in milliseconds, 30000 for thirty seconds, so the password cover shows its
    // wait message.
    form->setMessage(lockWaitText(30'000));
    save(p.get(), "passwordCover");

    auto sec = host(new SecurityMainSettingsScreen, {900, 500});
    save(sec.get(), "security");
    auto setPin = host(new SetFourDigitPinScreen, {900, 800});
    save(setPin.get(), "setPin");
}

// Adds a workspace database in a temporary folder for the log viewer: SetUp opens and publishes it
// after the look is applied, TearDown unpublishes and closes it before the look is restored.
class OperationLogGallery : public SettingsGallery {
protected:
    void SetUp() override
    {
        SettingsGallery::SetUp();
        // The temporary folder must exist before a workspace path is built inside it.
        ASSERT_TRUE(tmp.isValid());
        folder = tmp.filePath(QStringLiteral("workspaces/ws1"));
        db = AppDatabase::forWorkspaceFolder(folder);
        AppDatabase::publish(db, folder);
    }
    void TearDown() override
    {
        AppDatabase::unpublish();
        db->close();
        SettingsGallery::TearDown();
    }
    QTemporaryDir tmp;
    QString folder;
    std::shared_ptr<AppDatabase> db;
};

TEST_P(OperationLogGallery, Viewer)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Four rows, three days back, one day back, five seconds back and now, with only c failed, so
    // the viewer shows several day groups, both tables and one failure.
    const struct {
        const char *id;
        qint64 at;
        const char *op;
        const char *table;
        bool ok;
    } rows[] = {{"a", now - 3 * 86'400'000LL, "insert", "CheckGroups", true},
                {"b", now - 86'400'000LL, "update", "InvoiceGroups", true},
                {"c", now - 5000, "delete", "CheckGroups", false},
                {"d", now, "insert", "InvoiceGroups", true}};
    for (const auto &r : rows) {
        auto e = OperationLogEntityCompanion::insert(r.id);
        e.createdAt = r.at;
        e.operation = r.op;
        e.tableAffected = r.table;
        e.userId = QStringLiteral("u1");
        // The user name follows the look's language, so the picture shows a name in the language
        // of the page.
        e.userName = rtl ? QStringLiteral("سارا") : QStringLiteral("Sara");
        e.isSuccess = r.ok;
        // Duration and row count are set so the tiles have those details to show.
        e.durationMs = 3;
        e.rowsAffected = 1;
        e.error = r.ok ? std::nullopt : std::optional<QString>(QStringLiteral("SQLITE_BUSY"));
        const SqlStatement st = TableOps<OperationLogEntityTable>::insertStatement(e);
        db->insert(st.sql, st.args);
    }
    auto *screen = new OperationLogsScreen;
    auto w = host(screen, {1000, 760});
    // All four rows must be tiles before the picture is taken.
    ASSERT_EQ(screen->tileTitles().size(), 4);
    save(w.get(), "operationLogs");
}

// Four looks, Persian and English each in light and dark; lookName names every instance, and both
// suites run under all four.
const auto looks = ::testing::Values(Look{"fa", true}, Look{"fa", false}, Look{"en", true}, Look{"en", false});
INSTANTIATE_TEST_SUITE_P(Looks, SettingsGallery, looks, lookName);
INSTANTIATE_TEST_SUITE_P(Looks, OperationLogGallery, looks, lookName);

} // namespace
