#pragma once
// A shown settlement page over a real workspace database, in a navigator whose table holds a
// stand-in template list that records what a print hands it.
#include "core/database/dao/group_fixture.h"

#include "_core/routes/app_navigator.h"
#include "_core/routes/korvel_routes.h"
#include "_zv_shared/themes/theme_binding.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "_zv_shared/widgets/modal_route.h"
#include "adjustment_of_settlement/adjustment_of_settlement_controller.h"
#include "adjustment_of_settlement/adjustment_of_settlement_screen.h"
#include "support/gallery_look.h"
#include "report/template_data_model.h"

#include <QStackedWidget>

namespace korvel::test {

class SettlementPageTest : public GroupDaoTest {
protected:
    void SetUp() override
    {
        GroupDaoTest::SetUp();
        KitAssets::setRoot(QStringLiteral(KORVEL_SOURCE_DIR));
        applyLook({"en", true});
        table.addRoute(QStringLiteral("/home"), {}, [](const RouteState &) { return new AdjustmentOfSettlementScreen(); });
        table.addRoute(QStringLiteral("/templateList/:templateCategory"), {}, [this](const RouteState &s) {
            printed.append({s.pathParameter(QStringLiteral("templateCategory")), s.extra.value<TemplateDataModel>()});
            return new QWidget();
        });
        stack.resize(1400, 900);
        applyThemeToWindow(&stack);
        nav = new AppNavigator(&stack, table, &stack);
        AppNavigator::setRoot(nav);
    }
    void TearDown() override
    {
        stack.hide();
        AppNavigator::setRoot(nullptr);
        delete nav;
        restoreDefaultLook();
        GroupDaoTest::TearDown();
    }

    AdjustmentOfSettlementScreen *openPage()
    {
        nav->goNamed(QStringLiteral("/home"));
        stack.show();
        QCoreApplication::processEvents();
        return stack.findChild<AdjustmentOfSettlementScreen *>();
    }
    AdjustmentOfSettlementController *controller() const
    {
        auto *page = nav->findPage<AdjustmentOfSettlementScreen>();
        return page ? page->controller() : nullptr;
    }

    static qint64 dayFromToday(int n) { return QDate::currentDate().addDays(n).startOfDay().toMSecsSinceEpoch(); }

    // "Cheques": raas 10 days from today (one cheque of 2,000,000), interest 3; "Invoices": raas 55 days
    // from today, total 10,000,000 over two rows; "NoRows": an invoice group with no rows.
    void addSettlementGroups()
    {
        addChequeGroup("cheques", "Cheques", [](auto &g) {
            g.offsetDate = std::optional<qint64>(dayFromToday(0));
            g.interestPercent = std::optional<double>(3.0);
            g.payee = QStringLiteral("Sara");
        });
        addCheque("cheques", "c1", 2'000'000, dayFromToday(10));
        addInvoiceGroup("invoices", "Invoices");
        addInvoice("invoices", "i1", 4'000'000, dayFromToday(55));
        addInvoice("invoices", "i2", 6'000'000, dayFromToday(55));
        addInvoiceGroup("norows", "NoRows");
    }

    // Loads both group lists and chooses "cheques" and "invoices"; false when either is missing.
    bool chooseSettlementGroups()
    {
        AdjustmentOfSettlementController *c = controller();
        c->getAllChequeGroups();
        c->getAllFactorGroups();
        return c->selectChequeGroup(QStringLiteral("cheques")) && c->selectFactorGroup(QStringLiteral("invoices"));
    }
    QStackedWidget stack;
    RouteTable table;
    AppNavigator *nav = nullptr;
    QList<QPair<QString, TemplateDataModel>> printed;
};

} // namespace korvel::test
