// Colour-tag labels: where they are kept, the per-tag debounce that outlives the screen, and the
// colour reading that never fails on a stored text.
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "global/korvel_global.h"
#include "preferences/shared_preferences_store.h"
#include "settings/color_tag_labels.h"

using namespace korvel;

namespace {

// Each test reads the same store through KorvelGlobal that the label calls are expected to write
// to.
SharedPreferencesStore &store() { return KorvelGlobal::sharedPreference(); }

// removeAll runs on both sides so that labels, and writes still waiting on a debounce, cannot leak
// from one test into the next.
class ColorTagLabelsTest : public ::testing::Test {
protected:
    void SetUp() override { ColorTagLabels::removeAll(); }
    void TearDown() override { ColorTagLabels::removeAll(); }
};

// A label is kept as a plain string whose key is the tag's colour text, with no dev_ prefix, and
// the none tag can never take a label.
TEST_F(ColorTagLabelsTest, LabelsLiveInTheRawStoreUnderTheHexTextAndNoneHasNone)
{
    EXPECT_EQ(ColorTagLabels::label(ColorTagType::red), QString());
    EXPECT_TRUE(ColorTagLabels::setLabel(ColorTagType::red, QStringLiteral("مشتری")));
    EXPECT_EQ(store().getString(QStringLiteral("#F04438")), QStringLiteral("مشتری"));
    EXPECT_FALSE(store().contains(QStringLiteral("dev_#F04438")));
    EXPECT_EQ(ColorTagLabels::label(ColorTagType::red), QStringLiteral("مشتری"));

    EXPECT_FALSE(ColorTagLabels::setLabel(ColorTagType::none, QStringLiteral("x")));
    EXPECT_EQ(ColorTagLabels::label(ColorTagType::none), QString());

    // The empty text is stored: the key stays.
    EXPECT_TRUE(ColorTagLabels::setLabel(ColorTagType::red, QString()));
    // Clearing a label writes an empty string and keeps the key; only removeAll deletes it.
    EXPECT_TRUE(store().contains(QStringLiteral("#F04438")));

    // Something else under the key reads as no label rather than failing.
    store().setInt(QStringLiteral("#12B76A"), 5);
    // An int stored under green's key reads back as an empty label and does not fail.
    EXPECT_EQ(ColorTagLabels::label(ColorTagType::green), QString());

    ColorTagLabels::removeAll();
    EXPECT_FALSE(store().contains(QStringLiteral("#F04438")));
    EXPECT_FALSE(store().contains(QStringLiteral("#12B76A")));
}

// Three quick edits to blue inside its 60 ms window end in a single write of "abc". Pink's edit in
// between runs on its own timer, so it does not reset blue's and is not lost.
TEST_F(ColorTagLabelsTest, QuickEditsWriteOnceWithTheLastTextEachTagOnItsOwn)
{
    ColorTagLabels::setLabelDebounced(ColorTagType::blue, QStringLiteral("a"), 60);
    ColorTagLabels::setLabelDebounced(ColorTagType::blue, QStringLiteral("ab"), 60);
    ColorTagLabels::setLabelDebounced(ColorTagType::pink, QStringLiteral("p"), 60);
    ColorTagLabels::setLabelDebounced(ColorTagType::blue, QStringLiteral("abc"), 60);
    EXPECT_FALSE(store().contains(QStringLiteral("#1570EF")));
    EXPECT_TRUE(ColorTagLabels::isPending(ColorTagType::blue));

    // QTRY_VERIFY turns the event loop until both timers have fired, and those timers are what do
    // the writes.
    QTRY_VERIFY(!ColorTagLabels::isPending(ColorTagType::blue) && !ColorTagLabels::isPending(ColorTagType::pink));
    EXPECT_EQ(store().getString(QStringLiteral("#1570EF")), QStringLiteral("abc"));
    EXPECT_EQ(store().getString(QStringLiteral("#DD2590")), QStringLiteral("p"));
}

TEST_F(ColorTagLabelsTest, FlushWritesWaitingLabelsAndResetDropsThem)
{
    // The 10,000 ms delay is far longer than the test runs, so the stored value can only have come
    // from flushPending.
    ColorTagLabels::setLabelDebounced(ColorTagType::yellow, QStringLiteral("y"), 10'000);
    ColorTagLabels::flushPending();
    EXPECT_FALSE(ColorTagLabels::isPending(ColorTagType::yellow));
    EXPECT_EQ(store().getString(QStringLiteral("#FDB022")), QStringLiteral("y"));

    // A label still waiting when the settings are reset must not come back afterwards.
    ColorTagLabels::setLabelDebounced(ColorTagType::orange, QStringLiteral("late"), 30);
    ColorTagLabels::removeAll();
    QTest::qWait(0);
    EXPECT_FALSE(ColorTagLabels::isPending(ColorTagType::orange));
    EXPECT_FALSE(store().contains(QStringLiteral("#FB6514")));
}

// One case: the stored text, and the ARGB value that colorFromStoredText must return for it.
struct ColorCase {
    const char *text;
    QRgb argb;
};

class StoredColorText : public ::testing::TestWithParam<ColorCase> {};

TEST_P(StoredColorText, ReadsOrFallsBackToTransparent)
{
    const ColorCase c = GetParam();
    EXPECT_EQ(colorFromStoredText(QString::fromUtf8(c.text)).rgba(), c.argb) << c.text;
}

// Traced: six hex digits, with or without # and surrounding spaces, read as opaque. Eight digits
// carry their own alpha, 80 here. "#F00" is not widened and comes out as 0x00000F00. A colour
// name, empty text, a sign or non-hex characters fall back to 0, which is transparent.
INSTANTIATE_TEST_SUITE_P(Cases, StoredColorText,
                         ::testing::Values(ColorCase{"#F04438", 0xFFF04438}, ColorCase{" ff0000 ", 0xFFFF0000},
                                           ColorCase{"80FF0000", 0x80FF0000}, ColorCase{"#F00", 0x00000F00},
                                           ColorCase{"red", 0x00000000}, ColorCase{"", 0x00000000},
                                           ColorCase{"#-12345", 0x00000000}, ColorCase{"#zz##", 0x00000000}));

} // namespace
