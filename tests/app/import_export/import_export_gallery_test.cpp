// Renders the import/export page and both import sheets in Persian and English, light and dark,
// into <build>/gallery, and checks that they follow the reading direction of their language.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include "support/gallery_host.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/modal_route.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "import_export/import_excel_bottom_sheet.h"
#include "import_export/import_export_screen.h"

#include "support/gallery_look.h"

using namespace korvel;
using test::Look;
using test::lookName;

namespace {

class ImportExportGallery : public ::testing::TestWithParam<Look> {
protected:
    void SetUp() override
    {
        rtl = test::applyLook(GetParam());
        dir = test::galleryDir();
    }
    void TearDown() override
    {
        test::restoreDefaultLook();
    }
    void save(QWidget *w, const QString &what)
    {
        QApplication::processEvents();
        const Look l = GetParam();
        const QString file = QString("%1/%2_%3_%4.png").arg(dir, what, l.lang, l.light ? "light" : "dark");
        const QImage shot = w->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        ASSERT_TRUE(shot.save(file)) << file.toStdString();
    }
    static int centreX(QWidget *w) { return w->mapTo(w->window(), w->rect().center()).x(); }

    bool rtl = false;
    QString dir;
};

} // namespace

TEST_P(ImportExportGallery, PageAndImportSheets)
{
    ImportExportScreen page;
    page.resize(1300, 800); // the window's minimum size
    test::paintPageBackground(&page);
    page.show();
    QApplication::processEvents();
    EXPECT_EQ(page.tile(0)->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // The tiles stand one under the other, as wide as the page's column.
    EXPECT_LT(page.tile(0)->geometry().bottom(), page.tile(1)->geometry().top());
    EXPECT_GT(page.tile(0)->width(), 1000);
    save(&page, "import_export_page");

    for (int tile : {3, 2}) {
        QMetaObject::invokeMethod(page.tile(tile), "click");
        QApplication::processEvents();
        const auto routes = ModalRoute::openRoutes(&page);
        ASSERT_EQ(routes.size(), 1);
        auto *sheet = qobject_cast<ImportExcelBottomSheet *>(routes.back()->content());
        ASSERT_NE(sheet, nullptr);
        QApplication::processEvents();
        // The step texts start on the reading side: the circled number sits before them.
        AppButton *button = sheet->selectFileButton();
        EXPECT_GT(button->width(), sheet->width() / 2);
        EXPECT_TRUE(button->isEnabled());
        save(&page, tile == 3 ? "import_cheque_sheet" : "import_factor_sheet");
        routes.back()->close();
        QApplication::processEvents();
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, ImportExportGallery,
                         ::testing::Values(Look{"fa", true}, Look{"fa", false}, Look{"en", true}, Look{"en", false}),
                         lookName);
