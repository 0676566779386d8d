// The app bar's two layouts, the icons and their badges, the switch row and the bordered box.
#include <QLineEdit>
#include <QTest>

#include "_zv_shared/widgets/app_read_more_text.h"
#include "_zv_shared/widgets/app_switch.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/border_widget.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "kit_fixture.h"

using namespace korvel;
using korvel::test::KitTest;

namespace {

class CustomAppBarTest : public KitTest {};

// Search mode builds the search field on demand and focuses it. The clear button shows only while
// the field holds text, and a click on it reports a single empty string and hides the button
// again.
TEST_F(CustomAppBarTest, SearchModeTakesTheFocusAndClearReportsOnce)
{
    // Collects every text the bar hands to onSearchChanged, in order.
    QStringList reported;
    auto *bar = new CustomAppBar({.title = QStringLiteral("Cheques"),
                                  .searchHint = QStringLiteral("search"),
                                  .onSearchChanged = [&](const QString &t) { reported << t; }});
    QWidget *window = host(bar, {1100, 200});
    EXPECT_EQ(bar->searchField(), nullptr);
    bar->setSearching(true);
    // One turn of the event loop runs before the focus check, so focus handed over through queued
    // events also counts.
    QCoreApplication::processEvents();
    ASSERT_NE(bar->searchField(), nullptr);
    EXPECT_TRUE(bar->searchField()->hasFocus());
    EXPECT_TRUE(bar->searchClearButton()->isHidden());
    QTest::keyClicks(bar->searchField(), QStringLiteral("ab"));
    EXPECT_FALSE(bar->searchClearButton()->isHidden());
    // Drops the reports from typing "a" and "ab", so the next check sees only what the clear click
    // sends.
    reported.clear();
    QTest::mouseClick(bar->searchClearButton(), Qt::LeftButton);
    // Exactly one empty string: clearing two characters reports the empty text once, not once per
    // character.
    EXPECT_EQ(reported, QStringList{QString()});
    EXPECT_TRUE(bar->searchClearButton()->isHidden());
    delete window;
}

// Toggling the search rebuilds the bar's row within one turn of the loop: the old row leaves at
// once, so the bar never holds two rows, whatever is still waiting to be deleted.
TEST_F(CustomAppBarTest, RebuildsKeepOneRowInTheBar)
{
    auto *bar = new CustomAppBar({.title = QStringLiteral("Cheques"), .searchHint = QStringLiteral("search")});
    QWidget *window = host(bar, {1100, 200});
    // Four toggles on a live bar, three of them rebuilds, ending in the non-search layout.
    for (const bool searching : {true, false, true, false})
        bar->setSearching(searching);
    EXPECT_EQ(bar->layout()->count(), 2); // the row and the stretch under it
    // findChildren still finds a row that is only scheduled for deletion while it keeps its
    // parent, so a single match shows the replaced rows were detached at once.
    EXPECT_EQ(bar->findChildren<QWidget *>(QStringLiteral("desktopAppBar")).size(), 1);
    delete window;
}

// The back button depends on the fixture's canPop, and a click on it is counted in the fixture's
// pops.
TEST_F(CustomAppBarTest, BackButtonOnlyWhenThePageCanGoBack)
{
    auto *bar = new CustomAppBar({.title = QStringLiteral("Cheques")});
    QWidget *window = host(bar, {1100, 200});
    // Before canPop is set in this test, the bar has no back button at all, not a hidden one.
    EXPECT_EQ(bar->backButton(), nullptr);
    delete window;

    canPop = true;
    auto *back = new CustomAppBar({.title = QStringLiteral("Cheques")});
    window = host(back, {1100, 200});
    ASSERT_NE(back->backButton(), nullptr);
    QTest::mouseClick(back->backButton(), Qt::LeftButton);
    EXPECT_EQ(pops, 1);
    delete window;
}

// One window width and the left and right paddings, in pixels, expected at that width.
struct PaddingCase {
    int width;
    int left;
    int right;
};

class AppBarPaddingTest : public KitTest, public ::testing::WithParamInterface<PaddingCase> {};

TEST_P(AppBarPaddingTest, PaddingByWindowWidthOnPhysicalSides)
{
    // Each width is checked in English and in Persian, so the expected paddings must hold in both
    // reading directions.
    for (const char *lang : {"en", "fa"}) {
        setLanguage(QString::fromLatin1(lang));
        // Fixed 30x30 widgets give the outermost controls known edges to measure from.
        auto *title = new QWidget;
        title->setFixedSize(30, 30);
        auto *trailing = new QWidget;
        trailing->setFixedSize(30, 30);
        auto *bar = new CustomAppBar({.title = QStringLiteral("T"), .leading = title, .actions = {trailing}});
        QWidget *window = host(bar, {GetParam().width, 200});
        // desktopPadding is given on physical sides, not start and end: at 900 wide the left is 8
        // and the right 4 in both languages, unmirrored.
        EXPECT_EQ(bar->desktopPadding().left(), GetParam().left);
        EXPECT_EQ(bar->desktopPadding().right(), GetParam().right);
        // The outermost controls sit that far from the physical edges in both directions.
        QWidget *leftMost = bar->layoutDirection() == Qt::RightToLeft ? trailing : title->parentWidget();
        QWidget *rightMost = bar->layoutDirection() == Qt::RightToLeft ? title->parentWidget() : trailing;
        EXPECT_EQ(leftMost->mapTo(bar, QPoint(0, 0)).x(), GetParam().left) << lang;
        // The right gap is the bar width minus the right edge of the rightmost control: at 1100
        // wide that edge must sit at x = 1090.
        EXPECT_EQ(bar->width() - (rightMost->mapTo(bar, QPoint(0, 0)).x() + rightMost->width()), GetParam().right)
            << lang;
        delete window;
    }
}

// 900 wide is the only case with unequal sides (8 and 4); 1100 and 1300 use 10 and 12 on both
// sides.
INSTANTIATE_TEST_SUITE_P(Widths, AppBarPaddingTest,
                         ::testing::Values(PaddingCase{900, 8, 4}, PaddingCase{1100, 10, 10},
                                           PaddingCase{1300, 12, 12}));

class SmallControlsTest : public KitTest {};

// Badge rule: no count and zero show nothing, 1 to 99 show the number, and 100 or more is capped
// to "+99", as 250 shows.
TEST_F(SmallControlsTest, BadgeTexts)
{
    const std::vector<std::pair<std::optional<int>, QString>> cases{
        {std::nullopt, QString()}, {0, QString()}, {7, QStringLiteral("7")}, {99, QStringLiteral("99")},
        {100, QStringLiteral("+99")}, {250, QStringLiteral("+99")}};
    for (const auto &[count, text] : cases) {
        // Built on the stack without a window: badge text and rectangle come from the count alone.
        SvgIconButton b(QStringLiteral("Bell"), [] {}, {.badgeCount = count});
        EXPECT_EQ(b.badgeText(), text);
        // The badge rectangle is empty exactly when the text is, so a count of zero draws no empty
        // bubble.
        EXPECT_EQ(b.badgeRect().isEmpty(), text.isEmpty());
    }
}

TEST_F(SmallControlsTest, IconSizesTintAndTap)
{
    SvgIcon sized(QStringLiteral("close"), 18);
    EXPECT_EQ(sized.size(), QSize(18, 18));
    SvgIcon natural(QStringLiteral("close"));
    // With no size given the icon is 20 wide, and its tint defaults to the titleSmall text colour.
    EXPECT_EQ(natural.width(), 20);
    EXPECT_TRUE(natural.isLoaded());
    EXPECT_EQ(natural.effectiveColor(), appTheme().textStyle(AppTextEnum::titleSmall).color);
    // With the fourth argument true no tint is resolved: effectiveColor returns an invalid QColor.
    EXPECT_FALSE(SvgIcon(QStringLiteral("close"), 18, {}, true).effectiveColor().isValid());
    // The picture is painted in the tint.
    SvgIcon red(QStringLiteral("add"), 24, Qt::red);
    const QImage img = red.grab().toImage();
    // Pixel (12, 12) is the centre of the 24-pixel icon; only rgb is compared, so alpha is left
    // out.
    EXPECT_EQ(img.pixelColor(12, 12).rgb(), QColor(Qt::red).rgb());

    int taps = 0;
    auto *button = new SvgIconButton(QStringLiteral("Bell"), [&] { ++taps; }, {.label = QStringLiteral("Inbox")});
    QWidget *window = host(button, {200, 200});
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    ASSERT_NE(button->labelText(), nullptr);
    // The label is laid out below the icon: its top lies lower than the icon's top within the
    // button.
    EXPECT_GT(button->labelText()->geometry().top(), button->icon()->mapTo(button, QPoint(0, 0)).y());
    delete window;
    // An empty callback leaves the button disabled.
    EXPECT_FALSE(SvgIconButton(QStringLiteral("Bell"), {}).isEnabled());
}

TEST_F(SmallControlsTest, SwitchReportsTheNewValueAndShowsWhatItIsGiven)
{
    std::vector<bool> changes;
    auto *row = new AppSwitch(QStringLiteral("Auto backup"), false, [&](bool v) { changes.push_back(v); },
                              QStringLiteral("Settings"));
    QWidget *window = host(row, {400, 100});
    // The click reports the value the switch would take, true, from its starting false.
    QTest::mouseClick(row->toggle(), Qt::LeftButton);
    EXPECT_EQ(changes, std::vector<bool>{true});
    EXPECT_FALSE(row->value()); // the owner decides
    row->setValue(true);
    EXPECT_TRUE(row->value());
    // A title with an icon only centres the row's items; with a subtitle as well, as below, they
    // align to the top.
    EXPECT_EQ(row->itemAlignment(), Qt::AlignVCenter);
    delete window;

    AppSwitch both(QStringLiteral("t"), true, [](bool) {}, QStringLiteral("Settings"), QStringLiteral("sub"));
    EXPECT_EQ(both.itemAlignment(), Qt::AlignTop);
    AppSwitch readOnly(QStringLiteral("t"), true, {});
    // Without a callback the toggle is disabled.
    EXPECT_FALSE(readOnly.toggle()->isEnabled());
}

TEST_F(SmallControlsTest, BorderWidgetPadsItsChildBy16)
{
    auto *child = new QWidget;
    child->setMinimumSize(50, 20);
    auto *box = new BorderWidget(child);
    QWidget *window = host(box, {300, 100});
    // The child starts 16 pixels in from the box's left and top edges.
    EXPECT_EQ(child->geometry().left(), 16);
    EXPECT_EQ(child->geometry().top(), 16);
    delete window;
}

TEST_F(SmallControlsTest, ReadMoreTextCollapsesToOneLineAndExpandsOnTheWord)
{
    const QString text = QStringLiteral("این توضیح بلندی است که در یک خط جا نمی‌شود و باید با کلمه بیشتر باز شود تا همه آن دیده شود");
    auto *more = new AppReadMoreText(text);
    QWidget *window = host(more, {200, 200});
    EXPECT_FALSE(more->isExpanded());
    // Collapsed, the text is cut and ends in an ellipsis and the "more" word, so it is shorter
    // than the full text.
    EXPECT_TRUE(more->shownText().endsWith(QStringLiteral("… بیشتر")));
    EXPECT_LT(more->shownText().size(), text.size());
    // Emitting linkActivated by hand acts as a click on the link; the widget reacts to its own
    // signal, keyed by the link names "more" and "less".
    emit more->linkActivated(QStringLiteral("more"));
    EXPECT_TRUE(more->isExpanded());
    // Expanded, the whole text shows with the "less" word after a space.
    EXPECT_EQ(more->shownText(), text + QStringLiteral(" کمتر"));
    emit more->linkActivated(QStringLiteral("less"));
    EXPECT_FALSE(more->isExpanded());
    delete window;
    // A short text that fits in 300 pixels is shown as given, with no link, even without being
    // hosted.
    AppReadMoreText shortText(QStringLiteral("کوتاه"));
    shortText.resize(300, 30);
    EXPECT_EQ(shortText.shownText(), QStringLiteral("کوتاه"));
}

} // namespace
