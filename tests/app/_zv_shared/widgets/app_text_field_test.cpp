// The text field as a user types into it: the clear button, the error line under the field and
// the character counter.
#include <QLineEdit>
#include <QTest>

#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "kit_fixture.h"

using namespace korvel;
using korvel::test::KitTest;

namespace {

class AppTextFieldTest : public KitTest {};

// The clear button follows whether the field is empty, and a click on it empties the field and
// reports in a fixed order.
TEST_F(AppTextFieldTest, ClearButtonFollowsTheTextAndEmptiesTheField)
{
    // Records onChanged and onClear calls in the order they arrive.
    QStringList events;
    AppTextField::Options o;
    o.onChanged = [&](const QString &t) { events << "changed:" + t; };
    o.onClear = [&] { events << QStringLiteral("clear"); };
    auto *field = new AppTextField(o);
    QWidget *window = host(field, {400, 120});
    EXPECT_FALSE(field->isClearVisible());
    QTest::keyClicks(field->lineEdit(), QStringLiteral("a"));
    EXPECT_TRUE(field->isClearVisible());
    // Deleting back to empty hides the clear button again.
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    EXPECT_FALSE(field->isClearVisible());
    QTest::keyClicks(field->lineEdit(), QStringLiteral("ab"));
    // Drops the reports from typing, so only the clear click's reports remain.
    events.clear();
    QTest::mouseClick(field->clearButton(), Qt::LeftButton);
    EXPECT_EQ(field->text(), QString());
    EXPECT_FALSE(field->isClearVisible());
    // The empty text is reported once, before onClear.
    EXPECT_EQ(events, (QStringList{QStringLiteral("changed:"), QStringLiteral("clear")}));
    delete window;
}

TEST_F(AppTextFieldTest, InitialTextShowsTheClearButtonAndShowClearIconFalseHidesIt)
{
    AppTextField withText({.initialValue = QStringLiteral("x")});
    // An initial value alone shows the clear button, before any typing or hosting; showClearIcon
    // false keeps it hidden even then.
    EXPECT_FALSE(withText.clearButton()->isHidden());
    AppTextField noClear({.initialValue = QStringLiteral("x"), .showClearIcon = false});
    EXPECT_TRUE(noClear.clearButton()->isHidden());
}

TEST_F(AppTextFieldTest, ValidatorMessageShowsAfterTheFirstEditInAFixedLine)
{
    AppTextField::Options o;
    o.validator = [](const QString &t) -> std::optional<QString> {
        if (t.isEmpty())
            return QStringLiteral("این فیلد اجباری است");
        return std::nullopt;
    };
    auto *field = new AppTextField(o);
    QWidget *window = host(field, {400, 160});
    // The height before any message, for checking that the error line's room is reserved from the
    // start.
    const int heightBefore = field->sizeHint().height();
    EXPECT_EQ(field->errorText(), QString()); // nothing before the user edits
    QTest::keyClicks(field->lineEdit(), QStringLiteral("a"));
    // A non-empty edit passes, so there is still no message.
    EXPECT_EQ(field->errorText(), QString());
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    // Back to empty after an edit: the validator's message now shows, both in the field and in its
    // error line.
    EXPECT_EQ(field->errorText(), QStringLiteral("این فیلد اجباری است"));
    EXPECT_EQ(field->errorLine()->text(), QStringLiteral("این فیلد اجباری است"));
    // Showing or hiding the message leaves the height unchanged.
    EXPECT_EQ(field->sizeHint().height(), heightBefore);
    QTest::keyClicks(field->lineEdit(), QStringLiteral("b"));
    EXPECT_EQ(field->errorText(), QString());
    EXPECT_EQ(field->sizeHint().height(), heightBefore);
    // The form's own validation shows the message without an edit.
    field->setText(QString());
    EXPECT_FALSE(field->validate());
    EXPECT_FALSE(field->errorText().isEmpty());
    delete window;
}

TEST_F(AppTextFieldTest, NoValidatorMeansNoErrorLine)
{
    AppTextField field;
    EXPECT_FALSE(field.hasErrorLine());
    // Without a validator no errorLine child is built, and validate passes.
    EXPECT_EQ(field.findChild<QWidget *>(QStringLiteral("errorLine")), nullptr);
    EXPECT_TRUE(field.validate());
}

TEST_F(AppTextFieldTest, MaxLengthLimitsWithOrWithoutTheCounter)
{
    for (const bool counter : {true, false}) {
        auto *field = new AppTextField({.showCounter = counter, .maxLength = 10});
        QWidget *window = host(field, {400, 160});
        // Twelve characters typed against a limit of 10 keep the first ten; the counter reads
        // "10/10" only when it is shown.
        QTest::keyClicks(field->lineEdit(), QStringLiteral("123456789012"));
        EXPECT_EQ(field->text(), QStringLiteral("1234567890"));
        EXPECT_EQ(field->counterText(), counter ? QStringLiteral("10/10") : QString());
        delete window;
    }
}

TEST_F(AppTextFieldTest, MultiLineFieldKeepsItsLimitAndSubmitRunsOnEnter)
{
    QString submitted;
    auto *single = new AppTextField({.onFieldSubmitted = [&](const QString &t) { submitted = t; }});
    QWidget *window = host(single, {400, 120});
    QTest::keyClicks(single->lineEdit(), QStringLiteral("done"));
    // Return submits the current text.
    QTest::keyClick(single->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(submitted, QStringLiteral("done"));
    delete window;

    AppTextField multi({.maxLength = 5, .maxLines = 3, .minLines = 2});
    // maxLines above one switches the field to a multi-line editor.
    ASSERT_NE(multi.textEdit(), nullptr);
    multi.setText(QStringLiteral("abcdefgh"));
    // The limit also applies to setText: eight characters become the first five.
    EXPECT_EQ(multi.text(), QStringLiteral("abcde"));
}

} // namespace
