// Every page can be read in both looks: the home pages and the routed screens are built through the
// application's own route table in a window themed as the main window is, rendered, and each text
// on show is measured against the pixels painted behind it. Each look is the one started in, as
// after a restart (a switch of the look rebuilds the pages).
#include <QApplication>
#include <QMainWindow>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "core/database/dao/group_fixture.h"
#include "preferences/korvel_preference.h"
#include "report/report_builder_kit.h"
#include "support/await_result.h"
#include "support/gallery_look.h"
#include "support/text_contrast.h"
#include "_core/routes/app_navigator.h"
#include "_core/routes/korvel_routes.h"
#include "_core/scaffold/current_index.h"
#include "_zv_shared/themes/theme_binding.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "global/korvel_global.h"
#include "print/template/template_controller.h"
#include "report/template_data_model.h"

#include <QTemporaryDir>

namespace korvel::test {
namespace {

struct PageCase {
    const char *name;
    int homeIndex = -1; // a home page, or:
    const char *route = nullptr;
    QMap<QString, QString> parameters;
};

class PageContrastTest : public GroupDaoTest, public ::testing::WithParamInterface<Look> {
protected:
    void SetUp() override
    {
        GroupDaoTest::SetUp();
        ASSERT_TRUE(KorvelPreference::initSP().isOk());
        KitAssets::setRoot(QStringLiteral(KORVEL_SOURCE_DIR));
        ASSERT_TRUE(docs.isValid());
        kit = std::make_shared<ReportBuilderKit>(QStringLiteral(KORVEL_DATA_DIR "/assets/templates"), docs.path(),
                                                 [] { return KorvelGlobal::instance()->appLocale(); });
        ASSERT_TRUE(awaitResult(kit->ensureTemplatesReady(true)));
        // The print pages' own controllers use the application's kit: this one.
        previousKit = KorvelGlobal::instance()->reportBuilderKit();
        KorvelGlobal::instance()->setReportFacility(kit);
        addChequeGroup(QStringLiteral("cg1"), QStringLiteral("Shop"));
        addCheque(QStringLiteral("cg1"), QStringLiteral("c1"), 1'000'000, day(10));
        addInvoiceGroup(QStringLiteral("ig1"), QStringLiteral("Stock"));
    }
    void TearDown() override
    {
        window.reset();
        AppNavigator::setRoot(nullptr);
        KorvelGlobal::instance()->setReportFacility(previousKit);
        kit.reset();
        restoreDefaultLook();
        GroupDaoTest::TearDown();
    }

    // The main window as the start-up builds it: a themed window around the navigator's stack.
    void buildWindow()
    {
        window = std::make_unique<QMainWindow>();
        window->resize(1300, 860);
        auto *stack = new QStackedWidget(window.get());
        window->setCentralWidget(stack);
        applyThemeToWindow(window.get());
        nav = new AppNavigator(stack, RouteTable::router(), window.get());
        AppNavigator::setRoot(nav);
        window->show();
    }

    QStringList unreadable(const PageCase &page)
    {
        if (page.homeIndex >= 0) {
            currentIndex() = page.homeIndex;
            nav->goNamed(RouteNames::home);
        } else {
            EXPECT_TRUE(nav->goNamed(QString::fromLatin1(page.route), page.parameters, {},
                                     QVariant::fromValue(TemplateDataModel{{QStringLiteral("cg1")}, {}})))
                << page.name;
        }
        QTest::qWait(30); // the pages' first-frame work
        QApplication::processEvents();
        const QImage shot = window->grab().toImage();
        shot.save(galleryDir() + QStringLiteral("/page_%1_%2_%3.png")
                                      .arg(QString::fromLatin1(page.name), QString::fromLatin1(GetParam().lang),
                                           GetParam().light ? QStringLiteral("light") : QStringLiteral("dark")));
        return lowContrastTexts(window.get(), shot);
    }

    QTemporaryDir docs;
    std::shared_ptr<ReportBuilderKit> kit;
    std::shared_ptr<ReportFacility> previousKit;
    std::unique_ptr<QMainWindow> window;
    AppNavigator *nav = nullptr;
};

const QList<PageCase> &pages()
{
    static const QList<PageCase> list = {
        {"cheque_groups", 0},
        {"invoice_groups", 1},
        {"settlement", 2},
        {"loan", 3},
        {"import_export", 4},
        {"settings", 5},
        {"print_settings", -1, "/advancedPrintSettings"},
        {"print_main_settings", -1, "/printMainSetting"},
        {"print_fonts", -1, "/printFontSetting"},
        {"template_list", -1, "/templateList", {{QStringLiteral("templateCategory"), QStringLiteral("check_group")}}},
        {"operation_logs", -1, "/operationLogs"},
        {"security", -1, "/securitySettings"},
        {"backup", -1, "/backup"},
        {"sync", -1, "/sync"},
        {"media", -1, "/mediaList"},
        {"notifications", -1, "/notifications"},
        {"new_cheques", -1, "/addCheques"},
        {"new_invoices", -1, "/addFactor"},
        {"choose_cheque_group", -1, "/selectChequeGroupScreen"},
        {"choose_invoice_group", -1, "/selectFactorGroupScreen"},
    };
    return list;
}

TEST_P(PageContrastTest, EveryTextStandsOutFromWhatIsPaintedBehindIt)
{
    // Started in this look, as after a restart.
    applyLook(GetParam());
    buildWindow();
    for (const PageCase &page : pages()) {
        const QStringList low = unreadable(page);
        EXPECT_TRUE(low.isEmpty()) << page.name << ":\n  " << low.join(QStringLiteral("\n  ")).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, PageContrastTest, allLooks(), lookName);

} // namespace
} // namespace korvel::test
