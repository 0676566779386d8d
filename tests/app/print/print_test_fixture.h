#pragma once
// A workspace with its print configuration row, the report kit over the built template packages
// (extracted into a temporary documents folder) and the print flow's controller over that kit.
#include <QTemporaryDir>

#include "core/database/dao/group_fixture.h"
#include "global/korvel_global.h"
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
        // Print pages that make their own controller use the application's kit: this one.
        previousKit = KorvelGlobal::instance()->reportBuilderKit();
        KorvelGlobal::instance()->setReportFacility(kit);
        flow = std::make_unique<TemplateController>(kit);
        ASSERT_TRUE(PrintConfigHandler().getConfig().isOk());
    }
    void TearDown() override
    {
        flow.reset();
        KorvelGlobal::instance()->setReportFacility(previousKit);
        kit.reset();
        GroupDaoTest::TearDown();
    }
    // The print's controller over the test's kit, handed to the print pages a test builds.
    TemplateController *controller() { return flow.get(); }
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
    std::unique_ptr<TemplateController> flow;
    std::shared_ptr<ReportFacility> previousKit;
};

} // namespace korvel::test
