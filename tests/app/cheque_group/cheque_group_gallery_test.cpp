// Renders the cheque group page (with the sample data), its details sheet, the cheques screen and
// the group information screen in Persian and English, light and dark, to <build>/gallery/*.png,
// checking the reading direction of each.
#include "support/visible_text.h"
#include "cheque_group_page_fixture.h"

#include "cheque_group/add_or_edit/cheques_screen.h"
#include "cheque_group/cheque_group_list/view/cheque_group_grid.h"
#include "cheque_group/add_or_edit/cheque_group_information_screen.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "model/color_tag_type.h"
#include "sample_data/sample_data_handler.h"

#include <QFileInfo>
#include <QScrollArea>

using namespace korvel;
using namespace korvel::test;

namespace {

struct Look {
    const char *lang;
    bool light;
};

class ChequeGroupGalleryTest : public ChequeGroupPageTest, public ::testing::WithParamInterface<Look> {
protected:
    void save(QWidget *w, const QString &what)
    {
        QCoreApplication::processEvents();
        const QString file = galleryFile(what, QString::fromLatin1(GetParam().lang), GetParam().light);
        ASSERT_TRUE(w->grab().save(file)) << file.toStdString();
        // What the picture is for: the look's reading direction and every text whole.
        EXPECT_EQ(w->layoutDirection(), QString(GetParam().lang) == "fa" ? Qt::RightToLeft : Qt::LeftToRight) << what.toStdString();
        EXPECT_EQ(test::cutTexts(w).join("\n").toStdString(), "") << what.toStdString();

    }
};

} // namespace

TEST_P(ChequeGroupGalleryTest, PageSheetAndFlowScreens)
{
    const Look l = GetParam();
    const QString lang = QString::fromLatin1(l.lang);
    setLanguage(lang);
    setLook(l.light);
    try {
        SampleDataHandler::insertSampleDataNow();
    } catch (const std::exception &) {
        addSampleGroups(); // without the sample documents, groups of our own
    }
    ChequeGroupListScreen *s = openPage();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->layoutDirection(), lang == QLatin1String("fa") ? Qt::RightToLeft : Qt::LeftToRight);
    ASSERT_GT(controller()->chequeGroups().size(), 0u);
    save(&stack, QStringLiteral("cheque_group_list"));

    controller()->setSelected(controller()->chequeGroups().front().chequeGroupId, true);
    save(&stack, QStringLiteral("cheque_group_list_selection"));
    controller()->closeSelectionMode();

    // A raas range in force shows its chip; the sort control opens over the page.
    controller()->raasDateRange = {QDateTime::currentDateTime().addDays(-400), QDateTime::currentDateTime().addDays(400)};
    controller()->syncFilterState();
    ModalRoute *sort = s->openSort();
    ASSERT_TRUE(sort);
    save(&stack, QStringLiteral("cheque_group_sort"));
    sort->close();
    controller()->raasDateRange = {};
    controller()->syncFilterState();
    QCoreApplication::processEvents();

    ModalRoute *sheet = s->showDetails(controller()->chequeGroups().front().chequeGroupId);
    ASSERT_TRUE(sheet);
    save(&stack, QStringLiteral("cheque_group_details"));
    sheet->close();
    QCoreApplication::processEvents();

    s->onEdit(controller()->chequeGroups().front().chequeGroupId);
    QCoreApplication::processEvents();
    auto *cheques = stack.findChild<ChequesScreen *>();
    ASSERT_TRUE(cheques);
    cheques->controller()->cheques.front().isEditing = true;
    emit cheques->controller()->rowsChanged();
    save(&stack, QStringLiteral("cheques_screen"));
    cheques->controller()->cheques.front().isEditing = false;
    emit cheques->controller()->rowsChanged();
    cheques->onGoNext();
    QCoreApplication::processEvents();
    auto *info = stack.findChild<ChequeGroupInformationScreen *>();
    ASSERT_TRUE(info);
    save(&stack, QStringLiteral("cheque_group_information"));
    // Its lower half: the colour tag with its label, the description and the image.
    info->chooseColor(int(ColorTagType::green));
    QCoreApplication::processEvents();
    info->findChild<QScrollArea *>()->ensureWidgetVisible(info->descriptionField(), 0, 0);
    save(&stack, QStringLiteral("cheque_group_information_tags"));
}

INSTANTIATE_TEST_SUITE_P(Looks, ChequeGroupGalleryTest,
                         ::testing::Values(Look{"fa", true}, Look{"fa", false}, Look{"en", true}, Look{"en", false}),
                         [](const auto &info) {
                             return std::string(info.param.lang) + (info.param.light ? "_light" : "_dark");
                         });
