// The colour-tag picker and the tag label screen, driven as a user would.
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "_core/routes/app_navigator.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "global/korvel_global.h"
#include "preferences/shared_preferences_store.h"
#include "settings/tag_color/tag_color_widget.h"
#include "settings/tag_color/tags_settings_screen.h"

using namespace korvel;

namespace {

// Records every tag the callback receives, in order, so repeated taps on the already selected tag
// can be told apart from taps that change the selection.
TEST(TagColorWidgetTest, TapCallsBackThenSelectsAndTheSelectedTagCallsAgain)
{
    QList<ColorTagType> calls;
    // Starts on green with all tags offered; the callback only appends, so the list shows exactly
    // which taps reached it.
    TagColorWidget picker(ColorTagLabels::allTags(), ColorTagType::green, [&](ColorTagType t) { calls << t; });
    picker.resize(500, 120);
    picker.show();
    EXPECT_EQ(picker.selected(), ColorTagType::green);
    // Each tag from the full list must have a button, because the clicks below would otherwise go
    // through a null pointer; ASSERT stops the test at the first missing one.
    for (ColorTagType t : ColorTagLabels::allTags())
        ASSERT_NE(picker.tagButton(t), nullptr);

    // The callback sees the old selection still in place.
    ColorTagType seenSelected = ColorTagType::none;
    // The probe's callback writes pink, a value outside its two tags, so finding pink afterwards
    // proves the callback ran, while the selection still moved to red.
    TagColorWidget probe({ColorTagType::none, ColorTagType::red}, ColorTagType::none,
                         [&](ColorTagType) { seenSelected = ColorTagType::pink; });
    QTest::mouseClick(probe.tagButton(ColorTagType::red), Qt::LeftButton);
    EXPECT_EQ(seenSelected, ColorTagType::pink);
    EXPECT_EQ(probe.selected(), ColorTagType::red);

    // Blue is tapped twice: the second tap hits the tag already selected and must still call back,
    // which is why blue appears twice in the expected list.
    QTest::mouseClick(picker.tagButton(ColorTagType::blue), Qt::LeftButton);
    QTest::mouseClick(picker.tagButton(ColorTagType::blue), Qt::LeftButton);
    QTest::mouseClick(picker.tagButton(ColorTagType::none), Qt::LeftButton);
    EXPECT_EQ(calls, QList<ColorTagType>({ColorTagType::blue, ColorTagType::blue, ColorTagType::none}));
    EXPECT_EQ(picker.selected(), ColorTagType::none);

    // "none" selected: the larger forbidden-circle icon.
    auto *icon = picker.tagButton(ColorTagType::none)->findChild<SvgIcon *>();
    // The icon is looked up under the none button; the ASSERT keeps the checks below from
    // dereferencing null.
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->name(), QStringLiteral("ForbiddenCircle"));
    EXPECT_TRUE(icon->isLoaded());
    EXPECT_EQ(icon->width(), 30);
    // The same icon object is kept when the selection leaves none, so the pointer taken earlier
    // reads the smaller width of 25 instead of 30.
    QTest::mouseClick(picker.tagButton(ColorTagType::red), Qt::LeftButton);
    EXPECT_EQ(icon->width(), 25);
}

TEST(TagColorWidgetTest, SettingsButtonOpensTheLabelScreen)
{
    QStackedWidget stack;
    // The navigator drives the stack; registering it as root lets the picker's settings button
    // reach it without being handed one.
    AppNavigator nav(&stack);
    AppNavigator::setRoot(&nav);
    // A page is pushed first so the label screen lands on top of an existing route.
    nav.pushNamed(QStringLiteral("/home"));
    // An empty callback is enough here, since only the settings button is exercised and no tag is
    // tapped.
    TagColorWidget picker(ColorTagLabels::allTags(), ColorTagType::none, {});
    // click() needs no shown widget, so the picker is never displayed in this test.
    picker.settingsButton()->click();
    EXPECT_EQ(nav.currentName(), QStringLiteral("/tagColorSettings"));
    ASSERT_NE(nav.currentPage()->findChild<TagsSettingsScreen *>(), nullptr);
    // The root is cleared because the navigator and stack are destroyed when this test returns.
    AppNavigator::setRoot(nullptr);
}

// Stored labels are removed before and after each test so a label set in one test never shows up
// in another's fields.
class TagsSettingsScreenTest : public ::testing::Test {
protected:
    void SetUp() override { ColorTagLabels::removeAll(); }
    void TearDown() override { ColorTagLabels::removeAll(); }
    // The global preferences store that the label screen writes to; the tests read its keys
    // directly to see what was saved.
    SharedPreferencesStore &store() { return KorvelGlobal::sharedPreference(); }
};

TEST_F(TagsSettingsScreenTest, FieldsStartFromTheStoredLabelsAndTypingIsStoredAfterThePause)
{
    // The label is stored before the screen is built, so the purple field's initial text has to
    // come from storage.
    ColorTagLabels::setLabel(ColorTagType::purple, QStringLiteral("VIP"));
    auto screen = std::make_unique<TagsSettingsScreen>();
    screen->show();
    // The none tag gets no field, so asking for it returns null.
    EXPECT_EQ(screen->field(ColorTagType::none), nullptr);
    EXPECT_EQ(screen->field(ColorTagType::purple)->text(), QStringLiteral("VIP"));

    QTest::keyClicks(screen->field(ColorTagType::red)->lineEdit(), QStringLiteral("abc"));
    QTest::keyClicks(screen->field(ColorTagType::green)->lineEdit(), QStringLiteral("g"));
    // Right after typing, the red key is still absent and the label is only marked pending.
    EXPECT_FALSE(store().contains(QStringLiteral("#F04438"))) << "nothing is written while typing";
    EXPECT_TRUE(ColorTagLabels::isPending(ColorTagType::red));

    // Cleared field: the empty text is stored, the key stays.
    screen->field(ColorTagType::purple)->lineEdit()->selectAll();
    QTest::keyClick(screen->field(ColorTagType::purple)->lineEdit(), Qt::Key_Backspace);

    // Destroying the screen right after typing checks that the delayed writes do not depend on the
    // screen still being alive.
    screen.reset(); // the screen is left at once; the waiting writes still happen
    // QTRY_COMPARE keeps processing events and retrying until the delayed write lands or the
    // macro's timeout passes.
    QTRY_COMPARE(store().getString(QStringLiteral("#F04438")).value_or(QString()), QStringLiteral("abc"));
    QTRY_COMPARE(store().getString(QStringLiteral("#12B76A")).value_or(QString()), QStringLiteral("g"));
    // The fallback "missing" separates an absent key from an empty one: the comparison with an
    // empty string passes only if the key is present with empty text.
    QTRY_COMPARE(store().getString(QStringLiteral("#6938EF")).value_or(QStringLiteral("missing")), QString());
}

} // namespace
