// Texts and buttons as a user meets them: styles by role, cut lines, the currency name, the three
// button kinds with their loading and disabled states, the hot-key badge and the tap log.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <memory>

#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_indicator.h"
#include "_zv_shared/widgets/app_text.h"
#include "kit_fixture.h"

using namespace korvel;
using korvel::test::KitTest;

namespace {

class AppTextTest : public KitTest {};

// The style comes from an explicit style first, then from the named role's factory, then from
// titleSmall when neither is given.
TEST_F(AppTextTest, StyleComesFromRoleExplicitStyleOrTitleSmall)
{
    AppText plain(QStringLiteral("x"));
    const TextStyle titleSmall = appTheme().textStyle(AppTextEnum::titleSmall);
    // No type and no style: size and weight match the theme's titleSmall.
    EXPECT_EQ(plain.resolvedStyle().pixelSize, titleSmall.pixelSize);
    EXPECT_EQ(plain.resolvedStyle().weight, titleSmall.weight);

    // The factories return a bare pointer; unique_ptr deletes it because no layout takes it here.
    std::unique_ptr<AppText> large(AppText::titleLarge(QStringLiteral("x")));
    // titleLarge is 18 pixels and centred by default; a textAlign option replaces the centring.
    EXPECT_EQ(large->resolvedStyle().pixelSize, 18);
    EXPECT_EQ(large->alignment(), Qt::AlignHCenter);
    std::unique_ptr<AppText> startAligned(AppText::titleLarge(QStringLiteral("x"), {.textAlign = Qt::AlignLeading}));
    EXPECT_EQ(startAligned->alignment(), Qt::AlignLeading);

    TextStyle own = TextStyle{}.withSize(30).withColor(Qt::red);
    AppText styled(QStringLiteral("x"), {.type = AppTextEnum::bodySmall, .style = own});
    // The explicit style wins over the bodySmall type: size 30 and red, whatever bodySmall would
    // give.
    EXPECT_EQ(styled.resolvedStyle().pixelSize, 30);
    EXPECT_EQ(styled.resolvedStyle().color, QColor(Qt::red));
}

TEST_F(AppTextTest, LongTextIsCutAtTheLineLimit)
{
    // Sixty "word " pieces, trimmed: 299 characters.
    const QString longText = QStringLiteral("word ").repeated(60).trimmed();
    AppText text(longText, {.type = AppTextEnum::bodyMedium, .overflow = TextOverflow::ellipsis, .maxLines = 2});
    text.resize(120, 200);
    EXPECT_EQ(text.lineCount(), 2);
    EXPECT_TRUE(text.isElided());
    // Height follows the capped line count: two lines at 120 wide equal twice the one-line height
    // at 5000 wide.
    EXPECT_EQ(text.heightForWidth(120), 2 * text.heightForWidth(5000));

    AppText free(longText, {.type = AppTextEnum::bodyMedium});
    free.resize(120, 200);
    // Without maxLines the same text wraps past two lines and nothing is elided.
    EXPECT_GT(free.lineCount(), 2);
    EXPECT_FALSE(free.isElided());
}

TEST_F(AppTextTest, CurrencyNameFollowsInTheSameStyleAndIsNeverCut)
{
    AppText fa(QStringLiteral("1,000"), {.type = AppTextEnum::titleSmall, .isCurrency = true});
    // Under the fixture's starting language the Persian currency name is appended after a space.
    EXPECT_EQ(fa.displayedText(), QStringLiteral("1,000 تومان"));
    setLanguage(QStringLiteral("en"));
    AppText en(QStringLiteral("1,000"), {.isCurrency = true, });
    // After the switch to English the suffix is " Tooman".
    EXPECT_EQ(en.displayedText(), QStringLiteral("1,000 Tooman"));
    // The named forms never carry the currency.
    std::unique_ptr<AppText> named(AppText::bodySmall(QStringLiteral("1,000"), {.isCurrency = true}));
    EXPECT_EQ(named->displayedText(), QStringLiteral("1,000"));
    // The suffix takes its room first: a narrow text keeps it whole.
    EXPECT_GE(en.minimumSizeHint().width(), QFontMetrics(en.resolvedStyle().font(appTheme().appFont()))
                                                .horizontalAdvance(QStringLiteral(" Tooman")));
}

struct ButtonCase {
    const char *name;
    ButtonType type;
    bool hasAction;
    bool loading;
    bool enabled;    // what the user sees
    bool actionRuns; // a click runs the action
    // The button shows a spinner in place of its label.
    bool spinner;
};

class AppButtonStateTest : public KitTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(AppButtonStateTest, EnabledLookSpinnerAndTap)
{
    const ButtonCase c = GetParam();
    int runs = 0;
    AppButton::Options o;
    o.type = c.type;
    o.showLoading = c.loading;
    // Left empty when the case has no action; an empty action is what disables the button.
    AppButton::Action action;
    if (c.hasAction)
        action = [&runs] { ++runs; };
    auto *button = new AppButton(action, QStringLiteral("Save"), o);
    QWidget *window = host(button, {300, 100});
    EXPECT_EQ(button->isEnabled(), c.enabled);
    // Every kind and state keeps the same 45-pixel height.
    EXPECT_EQ(button->height(), 45);
    EXPECT_EQ(button->spinner() != nullptr, c.spinner);
    // Spinner and label never show together.
    EXPECT_EQ(button->labelText() != nullptr, !c.spinner);
    if (c.spinner)
        EXPECT_EQ(button->spinner()->color(), QColor(Qt::white));
    QTest::mouseClick(button, Qt::LeftButton);
    // A loading button ignores the click even when it still looks enabled.
    EXPECT_EQ(runs, c.actionRuns ? 1 : 0);
    delete window;
}

// Loading filled and flat buttons look enabled but swallow clicks, loading outlined looks
// disabled, and a missing action disables without a spinner. Each case is named by its first
// field.
INSTANTIATE_TEST_SUITE_P(
    Kinds, AppButtonStateTest,
    ::testing::Values(ButtonCase{"filled", ButtonType::filled, true, false, true, true, false},
                      ButtonCase{"filledLoading", ButtonType::filled, true, true, true, false, true},
                      ButtonCase{"flatLoading", ButtonType::flat, true, true, true, false, true},
                      ButtonCase{"outlinedLoading", ButtonType::outlined, true, true, false, false, true},
                      ButtonCase{"outlined", ButtonType::outlined, true, false, true, true, false},
                      ButtonCase{"filledNoAction", ButtonType::filled, false, false, false, false, false},
                      ButtonCase{"flatNoAction", ButtonType::flat, false, false, false, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

class AppButtonTest : public KitTest {};

// A button built without a type is filled: the theme's disabled colour without an action, its
// primary colour with one.
TEST_F(AppButtonTest, DisabledFilledButtonTakesTheDisabledColour)
{
    AppButton disabled({}, QStringLiteral("Save"));
    EXPECT_EQ(disabled.currentBackground(), appTheme().disabledColor());
    AppButton enabled([] {}, QStringLiteral("Save"));
    EXPECT_EQ(enabled.currentBackground(), appTheme().colors().primaryColor);
}

TEST_F(AppButtonTest, TapWritesOneTapLineAfterTheActionRan)
{
    const QString logFile = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/korvel/log/log_"
                            + QDate::currentDate().toString("yyyy-MM-dd") + ".txt";
    // Removing the log first turns its existence into a marker: the action sees no file only if
    // the tap line is written after the action runs.
    QFile::remove(logFile);
    bool ranBeforeLog = false;
    auto *button = AppButton::filled([&] { ranBeforeLog = !QFile::exists(logFile); }, QStringLiteral("Save"));
    QWidget *window = host(button, {300, 100});
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(ranBeforeLog);
    // Lets a queued write reach the file before it is read.
    QCoreApplication::processEvents();
    QFile f(logFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(f.readAll());
    // One click writes exactly one tap line carrying the button's label.
    EXPECT_EQ(log.count(QStringLiteral("[Tap] Save")), 1);
    delete window;
}

// A hot-key id and the badge text expected for it; the text is empty when the id has no binding.
struct BadgeCase {
    const char *id;
    const char *badge;
};

class HotKeyBadgeTest : public KitTest, public ::testing::WithParamInterface<BadgeCase> {};

TEST_P(HotKeyBadgeTest, BadgeShowsTheBoundCombination)
{
    AppButton button([] {}, QStringLiteral("Save"), {.hotKeyId = QString::fromLatin1(GetParam().id)});
    EXPECT_EQ(button.hotKeyLabel(), QString::fromUtf8(GetParam().badge));
    const QWidget *badge = button.findChild<QWidget *>(QStringLiteral("hotKeyBadge"));
    // The badge widget exists only when the label is non-empty.
    EXPECT_EQ(badge != nullptr, *GetParam().badge != '\0');
}

INSTANTIATE_TEST_SUITE_P(Ids, HotKeyBadgeTest,
                         ::testing::Values(BadgeCase{"save_cheques", "Ctrl + S"},
                                           BadgeCase{"factor_group_new", "Alt + N"},
                                           BadgeCase{"cheque_new", "F2"},
                                           BadgeCase{"not_in_table", ""}));

TEST_F(AppButtonTest, BadgeStandsBeforeTheLabelInReadingOrder)
{
    // Under the fixture's starting language, Persian, the button runs right to left.
    auto *button = new AppButton([] {}, QStringLiteral("ذخیره"), {.hotKeyId = QStringLiteral("save_cheques")});
    QWidget *window = host(button, {300, 100});
    const QWidget *badge = button->findChild<QWidget *>(QStringLiteral("hotKeyBadge"));
    ASSERT_TRUE(badge);
    // Right to left: the badge is on the right of the label.
    EXPECT_GT(badge->geometry().left(), button->labelText()->geometry().right());
    delete window;
}

} // namespace
