#pragma once
// A workspace with its print configuration row, the report kit over the built template packages
// (extracted into a temporary documents folder) and the print flow's controller registered over
// that kit.
#include <QTemporaryDir>

#include "_core/routes/controller_registry.h"
#include "core/database/dao/group_fixture.h"
#include "preferences/korvel_preference.h"
#include "print/template/template_controller.h"
#include "print/template/template_list_screen.h"
#include "settings/print/print_setting_controller.h"

namespace korvel::test {

class PrintKitTest : public GroupDaoTest {
protected:
    void SetUp() override
    {
        GroupDaoTest::SetUp();
        ASSERT_TRUE(KorvelPreference::initSP().isOk());
        ASSERT_TRUE(docs.isValid());
        kit = std::make_shared<ReportBuilderKit>(QStringLiteral(KORVEL_DATA_DIR "/assets/templates"), docs.path(),
                                                 [] { return KorvelGlobal::instance()->appLocale(); });
        ControllerRegistry::instance().remove<TemplateController>();
        ControllerRegistry::instance().remove<PrintSettingController>();
        ControllerRegistry::instance().lazyPut<TemplateController>([this] { return std::make_unique<TemplateController>(kit); });
        ASSERT_TRUE(PrintConfigHandler().getConfig().isOk());
    }
    void TearDown() override
    {
        ControllerRegistry::instance().remove<TemplateController>();
        ControllerRegistry::instance().remove<PrintSettingController>();
        kit.reset();
        GroupDaoTest::TearDown();
    }
    TemplateController *controller() { return TemplateListScreen::controller(); }
    // The cheque group report of these records, chosen as the template list would.
    TemplateController *chooseChequeReport(const QStringList &ids)
    {
        TemplateController *c = controller();
        c->templateCategory = QStringLiteral("check_group");
        c->ids = ids;
        c->loadTemplates();
        if (!c->templates.empty())
            c->selectTemplate(c->templates.front());
        return c;
    }

    QTemporaryDir docs;
    std::shared_ptr<ReportBuilderKit> kit;
};

} // namespace korvel::test
