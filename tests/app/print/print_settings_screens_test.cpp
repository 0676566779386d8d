// The print settings screens as a user drives them: the choices of one printout, the template
// list that skips them when asked, and the advanced settings (profile fields, payment lines,
// switches, the font size row and its sheet), each checked against what is shown and stored.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include "global/korvel_global.h"
#include "_core/routes/app_navigator.h"
#include "_core/routes/controller_registry.h"
#include "_core/routes/korvel_routes.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_switch.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "_zv_shared/widgets/modal_route.h"
#include "app/print/print_test_fixture.h"
#include "generated/l10n.h"
#include "preferences/korvel_preference.h"
#include "preferences/korveltems.h"
#include "print/print_setting/print_main_setting_screen.h"
#include "print/template/template_controller.h"
#include "print/template/template_list_screen.h"
#include "settings/print/advanced_print_settings.h"
#include "settings/print/print_setting_controller.h"
#include "support/gtest_qtry.h"

namespace korvel::test {
namespace {

// A navigator over a small table whose pages only record that they were reached.
struct RecordingNavigator {
    RouteTable table;
    QStackedWidget stack;
    // Declared after the table and the stack, so it is destroyed before both and never outlives
    // the widgets or routes it points into.
    std::unique_ptr<AppNavigator> nav;
    RecordingNavigator()
    {
        // Each route gets a bare widget named after its state, so a test only has to read the
        // navigator's state list to learn which page a tap reached.
        auto page = [](const RouteState &state) {
            auto *w = new QWidget;
            w->setObjectName(state.name);
            return w;
        };
        table.addRoute(QStringLiteral("/home"), {}, page);
        table.addRoute(QStringLiteral("/printMainSetting"), QStringLiteral("/home"), page);
        table.addRoute(QStringLiteral("/webView"), QStringLiteral("/printMainSetting"), page);
        table.addRoute(QStringLiteral("/settings"), QStringLiteral("/home"), page);
        table.addRoute(QStringLiteral("/advancedPrintSettings"), QStringLiteral("/settings"), page);
        table.addRoute(QStringLiteral("/printFontSetting"), QStringLiteral("/advancedPrintSettings"), page);
        // The two path parameters are read back by the tests through pathParameter, so a tap on
        // the second profile must produce printProfileId "1" and its title here.
        table.addRoute(QStringLiteral("/printProfileSetting/:printProfileId/:printProfileTitle"), QStringLiteral("/advancedPrintSettings"), page);
        // The picture and payment children name the parent without its parameters, which is how
        // the tests later check that a tap on each one lands beside the profile setting.
        for (const char *child : {"/printPaymentSetting", "/printLogo", "/printStamp", "/printSignature"})
            table.addRoute(QLatin1String(child), QStringLiteral("/printProfileSetting"), page);
        nav = std::make_unique<AppNavigator>(&stack, table);
        // Screens push through this root, and the destructor sets it back to null so a later test
        // never reaches this navigator after it is gone.
        AppNavigator::setRoot(nav.get());
        // Starting at /home gives later pushes a base to pop back to, as the template list test
        // does between its two taps.
        nav->pushNamed(QStringLiteral("/home"));
    }
    ~RecordingNavigator() { AppNavigator::setRoot(nullptr); }
    // The most recently pushed state, whose path parameters the tests inspect.
    RouteState top() const { return nav->states().last(); }
};

class PrintSettingsScreensTest : public PrintKitTest {
protected:
    // Each call reads the configuration again through a new repository, so an expectation sees
    // what a screen has just written and not a value held by the test.
    ReportPrintConfig stored() { return PrintSettingRepository().getConfig().value()->second; }
    // Prefers a QLabel named choiceValue, then the row's first AppText, then an empty string; a
    // missing row gives a marker text so the expectation fails visibly instead of dereferencing
    // null.
    static QString rowText(QWidget *screen, const char *row)
    {
        auto *r = screen->findChild<QWidget *>(QLatin1String(row));
        if (!r)
            return QStringLiteral("<no row>");
        if (auto *label = r->findChild<QLabel *>(QStringLiteral("choiceValue")))
            return label->text();
        auto *text = r->findChild<AppText *>();
        return text ? text->text() : QString();
    }
    // Taps a row and returns the radio rows of the sheet it opened.
    static QList<QRadioButton *> openSheet(QWidget *screen, const char *row)
    {
        // Events are processed after the click so the sheet's modal route exists before the open
        // routes are queried.
        QTest::mouseClick(screen->findChild<QWidget *>(QLatin1String(row)), Qt::LeftButton);
        QApplication::processEvents();
        const auto routes = ModalRoute::openRoutes(screen);
        // No open route means the row refused to open a sheet, as the paper row does when no
        // template is selected.
        if (routes.isEmpty())
            return {};
        // Only the last opened route is read, so the radios come from the sheet this click opened.
        return routes.back()->content()->findChildren<QRadioButton *>();
    }
    static void typeInto(QWidget *page, const char *field, const QString &text, bool clearFirst = false)
    {
        auto *f = page->findChild<AppTextField *>(QLatin1String(field));
        // The field's name is streamed into the failure message; a failed assertion returns only
        // from this helper, not from the test.
        ASSERT_NE(f, nullptr) << field;
        // Select all and Backspace replace the field's text; without clearFirst the keys are
        // appended, which is how " B" ends up after the stored profile name.
        if (clearFirst) {
            QTest::keyClick(f->lineEdit(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(f->lineEdit(), Qt::Key_Backspace);
        }
        // With an empty string only the clearing happens, which is how the header is emptied.
        QTest::keyClicks(f->lineEdit(), text);
    }

};

TEST_F(PrintSettingsScreensTest, TheMainSettingsShowTheStoredChoicesAndStoreWhatTheUserPicks)
{
    const S &s = S::current();
    KorvelGlobal *g = KorvelGlobal::instance();
    // Preferences are set before the screen is built so its rows show them: profile 1 is the
    // second stored profile and size "large" is labelled s.bold().
    g->setProfileId(1);
    g->setPrintPaper(QStringLiteral("a5"));
    g->setPrintFont(QStringLiteral("titr"));
    g->setPrintFontSize(QStringLiteral("large"));
    // Reads the same preferences the screen writes, so later checks see each pick as it is stored.
    const Korveltems kt; // what the preferences hold
    // With no ids, the first cheque group template is selected on the shared controller handed to
    // the screen.
    TemplateController *c = chooseChequeReport({});
    ASSERT_TRUE(c->selectedTemplate.has_value());

    PrintMainSettingScreen screen(controller());
    screen.resize(1000, 760); // wide: the sheets open as dialogs
    screen.show();
    EXPECT_EQ(rowText(&screen, "profileRow"), QStringLiteral("پروفایل دو"));
    EXPECT_EQ(rowText(&screen, "paperRow"), s.a5());
    EXPECT_EQ(rowText(&screen, "fontRow"), s.titr());
    EXPECT_EQ(rowText(&screen, "fontSizeRow"), s.bold());

    // The paper sheet offers the template's papers with the current one checked; a choice is
    // stored, shown and closes the sheet.
    QList<QRadioButton *> papers = openSheet(&screen, "paperRow");
    // Three papers, with the stored "a5" third and checked; the second stores the key
    // "a4_landscape" while the row shows its label.
    ASSERT_EQ(papers.size(), 3);
    EXPECT_EQ(papers[0]->text(), s.a4());
    EXPECT_EQ(papers[1]->text(), s.a4Horizontal());
    EXPECT_TRUE(papers[2]->isChecked());
    papers[1]->click();
    QApplication::processEvents();
    EXPECT_TRUE(ModalRoute::openRoutes(&screen).isEmpty());
    EXPECT_EQ(kt.printPaper(), QStringLiteral("a4_landscape"));
    EXPECT_EQ(rowText(&screen, "paperRow"), s.a4Horizontal());

    QList<QRadioButton *> fonts = openSheet(&screen, "fontRow");
    // Four fonts; the third is labelled nazanin but stored under the key "bnazanin".
    ASSERT_EQ(fonts.size(), 4);
    EXPECT_EQ(fonts[2]->text(), s.nazanin());
    fonts[2]->click();
    QApplication::processEvents();
    EXPECT_EQ(kt.printFont(), QStringLiteral("bnazanin"));
    EXPECT_EQ(rowText(&screen, "fontRow"), s.nazanin());

    QList<QRadioButton *> profiles = openSheet(&screen, "profileRow");
    ASSERT_EQ(profiles.size(), 2);
    // The first of the two profiles stores id 0 and shows that profile's name.
    profiles[0]->click();
    QApplication::processEvents();
    EXPECT_EQ(kt.profileId(), 0);
    EXPECT_EQ(rowText(&screen, "profileRow"), QStringLiteral("پروفایل یک"));

    typeInto(&screen, "reportTitle", QStringLiteral("Q1"), true);
    // The report title is stored under the selected template's id as its key, replacing anything
    // typed before.
    EXPECT_EQ(KorvelPreference::store().getString(c->selectedTemplate->id), QStringLiteral("Q1"));
    auto *skip = screen.findChild<AppSwitch *>(QStringLiteral("doNotShow"));
    ASSERT_NE(skip, nullptr);
    // Tapping the switch's toggle flips it and stores the skip flag at once.
    skip->toggle()->click();
    EXPECT_TRUE(kt.doNotShowPrintSetting());

    // Paper and font need a template; the font size does not.
    c->selectedTemplate.reset();
    EXPECT_TRUE(openSheet(&screen, "paperRow").isEmpty());
    bool warned = false;
    // Every visible toast is checked, since other toasts may be showing alongside the warning.
    for (auto *t : KorvelToast::visibleToasts(&screen))
        warned = warned || t->text() == s.noTemplateSelectedWarning();
    EXPECT_TRUE(warned);
    EXPECT_EQ(openSheet(&screen, "fontSizeRow").size(), 3);
}

TEST_F(PrintSettingsScreensTest, TheTemplateListSkipsTheSettingsWhenTheUserAskedTo)
{
    // A cheque group record gives the template list something to offer for the category.
    addChequeGroup(QStringLiteral("cg1"), QStringLiteral("g"));
    RecordingNavigator n;
    TemplateListScreen list(QStringLiteral("check_group"), {{QStringLiteral("cg1")}, {}}, controller());
    list.resize(800, 500);
    list.show();
    auto rows = [&] { return list.findChildren<QWidget *>(QStringLiteral("templateRow")); };
    // Polls until the rows exist, since they need not be there right after show.
    QTRY_VERIFY(!rows().isEmpty());

    // With the flag off, a tap opens the settings screen rather than the preview.
    KorvelGlobal::instance()->setDoNotShowPrintSetting(false);
    QTest::mouseClick(rows().first(), Qt::LeftButton);
    EXPECT_EQ(n.nav->currentName(), QStringLiteral("/printMainSetting"));
    EXPECT_EQ(n.nav->states().last().handedController<TemplateController>(), controller()) << "the print's controller is handed on";
    ASSERT_TRUE(controller()->selectedTemplate.has_value());
    EXPECT_FALSE(controller()->printConfig.has_value()); // loaded by the settings screen, not here

    // Back to /home so the second tap pushes afresh.
    n.nav->pop();
    KorvelGlobal::instance()->setDoNotShowPrintSetting(true);
    // With the flag on, the tap applies the stored profile 1 and paper "a5" to the controller
    // itself before going to the preview.
    KorvelGlobal::instance()->setProfileId(1);
    KorvelGlobal::instance()->setPrintPaper(QStringLiteral("a5"));
    QTest::mouseClick(rows().first(), Qt::LeftButton);
    EXPECT_EQ(n.nav->currentName(), QStringLiteral("/webView"));
    EXPECT_EQ(n.nav->states().last().handedController<TemplateController>(), controller());
    // Straight to the preview with the stored choices.
    ASSERT_TRUE(controller()->selectedProfile.has_value());
    EXPECT_EQ(controller()->selectedProfile->profileName, QStringLiteral("پروفایل دو"));
    EXPECT_EQ(controller()->paper, QStringLiteral("a5"));
}

TEST_F(PrintSettingsScreensTest, TheAdvancedSettingsWriteEveryFieldAsItIsTyped)
{
    const S &s = S::current();
    // The advanced page pushes through the navigator root, so one must be installed before its
    // rows are tapped.
    RecordingNavigator n;
    AdvancedPrintSettings page;
    page.resize(900, 600);
    page.show();
    QTest::mouseClick(page.findChild<QWidget *>(QStringLiteral("printProfileTwo")), Qt::LeftButton);
    // The current name is the route's path without its parameters; the parameters are checked on
    // the pushed state.
    EXPECT_EQ(n.nav->currentName(), QStringLiteral("/printProfileSetting"));
    EXPECT_EQ(n.top().pathParameter(QStringLiteral("printProfileId")), QStringLiteral("1"));
    EXPECT_EQ(n.top().pathParameter(QStringLiteral("printProfileTitle")), s.printProfileTwo());

    auto *addTime = page.findChild<AppSwitch *>(QStringLiteral("addTime"));
    ASSERT_NE(addTime, nullptr);
    // Time starts on; switching it off writes hasTime false and leaves hasDate as stored.
    EXPECT_TRUE(addTime->value());
    addTime->toggle()->click();
    EXPECT_FALSE(stored().hasTime);
    EXPECT_TRUE(stored().hasDate);

    PrintProfileSettings profile(QStringLiteral("1"), s.printProfileTwo());
    profile.resize(900, 900);
    profile.show();
    // Typed without clearing, so " B" is appended to the stored name.
    typeInto(&profile, "profileName", QStringLiteral(" B"));
    typeInto(&profile, "header", QString(), true);
    typeInto(&profile, "tel", QStringLiteral("0215"), true);
    EXPECT_EQ(stored().profiles.at(1).profileName, QStringLiteral("پروفایل دو B"));
    EXPECT_TRUE(stored().profiles.at(1).header.isEmpty());
    EXPECT_EQ(stored().profiles.at(1).tel, QStringLiteral("0215"));
    // Profiles are stored by index, and writing profile 1 must leave index 0 as it was.
    EXPECT_EQ(stored().profiles.at(0).profileName, QStringLiteral("پروفایل یک")); // the other profile is untouched
    // The profile's pictures are a tap away, each under this profile's location.
    for (const char *row : {"printLogo", "printStamp", "printSignature"}) {
        // Labels each failure with the row being tapped.
        SCOPED_TRACE(row);
        QTest::mouseClick(profile.findChild<QWidget *>(QLatin1String(row)), Qt::LeftButton);
        EXPECT_EQ(n.nav->currentName(), QStringLiteral("/") + QLatin1String(row));
        EXPECT_EQ(n.top().pathParameter(QStringLiteral("printProfileId")), QStringLiteral("1"));
        // Popping returns to the profile route so the next picture row is pushed from the same
        // place.
        n.nav->pop();
    }

    PrintPaymentSettingsScreen payment(QStringLiteral("1"));
    payment.show();
    // Replacing line2 leaves line1 at its stored card text.
    typeInto(&payment, "line2", QStringLiteral("42"), true);
    EXPECT_EQ(stored().profiles.at(1).payment.line2, QStringLiteral("42"));
    EXPECT_EQ(stored().profiles.at(1).payment.line1, QStringLiteral("شماره کارت : 8888-7777-6666-5555"));
}

TEST_F(PrintSettingsScreensTest, TheFontSizeRowShowsEachChoiceAtOnceWhileItsSheetStaysOpen)
{
    const S &s = S::current();
    PrintFontSettingsScreen page;
    page.resize(1000, 500);
    page.show();
    // A fresh configuration shows the middle size, labelled s.normal().
    EXPECT_EQ(rowText(&page, "fontSizeRow"), s.normal());
    QList<QRadioButton *> sizes = openSheet(&page, "fontSizeRow");
    ASSERT_EQ(sizes.size(), 3);
    EXPECT_TRUE(sizes[1]->isChecked());
    sizes[2]->click();
    QApplication::processEvents();
    EXPECT_EQ(stored().fontConfig.size, ReportFontSize::large);
    EXPECT_EQ(rowText(&page, "fontSizeRow"), s.bold());
    // Unlike the main settings sheets, this sheet stays open after a pick, so the row and store
    // change while it is still shown.
    ASSERT_EQ(ModalRoute::openRoutes(&page).size(), 1); // still open
    EXPECT_TRUE(sizes[2]->isChecked());
    sizes[0]->click();
    QApplication::processEvents();
    EXPECT_EQ(stored().fontConfig.size, ReportFontSize::small);
    EXPECT_EQ(rowText(&page, "fontSizeRow"), s.thin());
    // The radios are exclusive, so picking the first unchecks the third.
    EXPECT_FALSE(sizes[2]->isChecked());
}

TEST(PrintRoutesTest, TheAdvancedSettingsAndTheProfilePicturesSitInTheSettingsBranch)
{
    // The application's own route table, not the recording one used above.
    const RouteTable &t = RouteTable::router();
    ASSERT_NE(t.find(QStringLiteral("/advancedPrintSettings")), nullptr);
    EXPECT_EQ(t.find(QStringLiteral("/advancedPrintSettings"))->parent, QStringLiteral("/settings"));
    for (const char *name : {"/printLogo", "/printStamp", "/printSignature", "/printPaymentSetting"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(t.find(QLatin1String(name)), nullptr);
        EXPECT_EQ(t.find(QLatin1String(name))->parent, QStringLiteral("/printProfileSetting"));
    }
    // The location joins the settings location with each ancestor's segment and the parameters in
    // order: id "0" and title "P" give
    // ".../advancedPrintSettings/printProfileSetting/0/P/printLogo".
    EXPECT_EQ(t.locationFor(QStringLiteral("/printLogo"), {{QStringLiteral("printProfileId"), QStringLiteral("0")},
                                                           {QStringLiteral("printProfileTitle"), QStringLiteral("P")}}),
              *t.locationFor(QStringLiteral("/settings")) + QStringLiteral("/advancedPrintSettings/printProfileSetting/0/P/printLogo"));
}

} // namespace
} // namespace korvel::test
