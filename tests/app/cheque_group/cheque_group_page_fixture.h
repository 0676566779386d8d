/*
 * Builds the cheque group page on the workspace database that GroupDaoTest prepares, then reverses
 * that set-up afterwards. SetUp installs shortcut lookup, English, the light look and empty pins,
 * registers the routes, and makes a navigator over the stack the root. Tests fill the database
 * with addChequeGroup, addCheque or addSampleGroups before openPage, so the screen loads those
 * rows when the page is built. TearDown hides the stack, clears the root before deleting the
 * navigator, and resets the layout direction before the base tear-down.
 */
#pragma once
// The cheque group page over a real workspace database in a shown window: the list screen as the
// "/home" page of a navigator whose table holds the add/edit flow and a stand-in template list
// that records what a print hands it; the kit's icons, a language and a look.
#include "global/korvel_global.h"
#include "core/database/dao/group_fixture.h"

#include "_core/routes/app_navigator.h"
#include "_core/routes/korvel_routes.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/themes/theme_binding.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "_zv_shared/widgets/kit_environment.h"
#include "_zv_shared/widgets/modal_route.h"
#include "cheque_group/add_or_edit/cheque_base_controller.h"
#include "cheque_group/add_or_edit/cheque_group_flow_routes.h"
#include "cheque_group/cheque_group_list/cheque_group_list_controller.h"
#include "cheque_group/cheque_group_list/view/cheque_group_list_screen.h"
#include "generated/l10n.h"
#include "preferences/korveltems.h"
#include "report/template_data_model.h"

#include <QApplication>
#include <QDir>
#include <QStackedWidget>
#include <QTest>

namespace korvel::test {

class ChequeGroupPageTest : public GroupDaoTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first so the workspace exists before anything below uses it.
        GroupDaoTest::SetUp();
        KitAssets::setRoot(QStringLiteral(KORVEL_SOURCE_DIR));
        // Only these two ids get a shortcut; every other id gets nullopt, meaning no shortcut.
        KitEnvironment::setHotKeyLookup([](const QString &id) -> std::optional<QKeyCombination> {
            if (id == QLatin1String("cheque_group_new"))
                return QKeyCombination(Qt::ControlModifier, Qt::Key_N);
            if (id == QLatin1String("save_cheque_group"))
                return QKeyCombination(Qt::ControlModifier, Qt::Key_S);
            return std::nullopt;
        });
        setLanguage(QStringLiteral("en"));
        setLook(true);
        // Pins left by an earlier test would reorder the list, so each test starts with none.
        Korveltems().setPinnedChequeGroups({});
        // The flow's rows are filled by the tests; no calculator or calendar opens by itself.
        KorvelGlobal::instance()->setIsAutoCalculatorAndCalendar(false);
        table.addRoute(QStringLiteral("/home"), {}, [](const RouteState &) { return new ChequeGroupListScreen(); });
        registerChequeGroupFlowRoutes(table);
        // Each opening of this route appends one entry: the category from the path and the
        // TemplateDataModel carried in the route's extra. The page is a bare widget, which tests
        // pop with nav->pop().
        table.addRoute(QStringLiteral("/templateList/:templateCategory"), {}, [this](const RouteState &s) {
            printed.append({s.pathParameter(QStringLiteral("templateCategory")), s.extra.value<TemplateDataModel>()});
            return new QWidget();
        });
        stack.resize(1280, 800);
        applyThemeToWindow(&stack); // as the main window has it
        nav = new AppNavigator(&stack, table, &stack);
        // Screens and flows reach the navigator through this root, so it must be set before any
        // page opens.
        AppNavigator::setRoot(nav);
    }
    void TearDown() override
    {
        stack.hide();
        // The root is cleared before the navigator is deleted so no global pointer to a deleted
        // navigator remains.
        AppNavigator::setRoot(nullptr);
        delete nav;
        KitEnvironment::setHotKeyLookup({});
        // setLanguage("fa") switches the whole application to right-to-left, so later tests would
        // inherit it without this reset.
        QApplication::setLayoutDirection(Qt::LeftToRight);
        GroupDaoTest::TearDown();
    }

    void setLanguage(const QString &code)
    {
        S::load(code);
        KorvelGlobal::instance()->setAppLocale(code);
        // Only "fa" is laid out right-to-left; any other code is left-to-right.
        QApplication::setLayoutDirection(code == QLatin1String("fa") ? Qt::RightToLeft : Qt::LeftToRight);
        AppThemeModeManager::instance().setLanguageCode(code);
        AppThemeModeManager::instance().apply();
    }
    static void setLook(bool light)
    {
        auto &m = AppThemeModeManager::instance();
        m.setModeStore({});
        m.loadMode(light ? AppThemeMode::light : AppThemeMode::dark);
        m.apply();
    }

    // Opens the list page.
    ChequeGroupListScreen *openPage()
    {
        nav->goNamed(QStringLiteral("/home"));
        stack.show();
        // Lets the navigator show the page before screen() looks for it; screen() returns null if
        // no list screen is inside the stack.
        QCoreApplication::processEvents();
        return screen();
    }
    ChequeGroupListScreen *screen() const { return stack.findChild<ChequeGroupListScreen *>(); }
    // Taken from the screen class, not from screen(), so it also serves a screen that lives
    // outside the stack, as in the title bar test.
    ChequeGroupListController *controller() const { return ChequeGroupListScreen::shownController(); }

    // Three groups: "Shop" (two cheques), "Rent" (one), "Empty" (none).
    void addSampleGroups()
    {
        // Shop and Rent use today's start as their offset date; Shop's cheques fall due in 10 and
        // 30 days, Rent's one 3 days ago, and Empty has no offset date.
        const qint64 today = QDate::currentDate().startOfDay().toMSecsSinceEpoch();
        addChequeGroup("shop", "Shop", [today](auto &g) {
            g.offsetDate = std::optional<qint64>(today);
            g.payee = QStringLiteral("Sara");
            g.interestPercent = std::optional<double>(2.5);
        });
        addCheque("shop", "s1", 1'500'000, QDate::currentDate().addDays(10).startOfDay().toMSecsSinceEpoch());
        addCheque("shop", "s2", 2'500'000, QDate::currentDate().addDays(30).startOfDay().toMSecsSinceEpoch());
        addChequeGroup("rent", "Rent %1", [today](auto &g) { g.offsetDate = std::optional<qint64>(today); });
        addCheque("rent", "r1", 700'000, QDate::currentDate().addDays(-3).startOfDay().toMSecsSinceEpoch());
        addChequeGroup("empty", "Empty");
    }

    static QString galleryFile(const QString &what, const QString &lang, bool light)
    {
        // The folder sits beside the binary folder and is created if missing; for example ("list",
        // "fa", false) gives gallery/list_fa_dark.png.
        const QString dir = QDir(QStringLiteral(KORVEL_BIN_DIR "/..")).absoluteFilePath(QStringLiteral("gallery"));
        QDir().mkpath(dir);
        return dir + QStringLiteral("/%1_%2_%3.png").arg(what, lang, light ? QStringLiteral("light") : QStringLiteral("dark"));
    }

    RouteTable table;
    QStackedWidget stack;
    AppNavigator *nav = nullptr;
    QList<QPair<QString, TemplateDataModel>> printed;
};

} // namespace korvel::test
