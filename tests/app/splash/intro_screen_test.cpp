// The introduction as a reader of each language meets it: a drawn picture on every slide, the
// next button and the page dots running the way the language reads; and the kit's SVG picture
// with its replacement for an asset that cannot be read. Pictures land in <build>/gallery.
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include "_zv_shared/widgets/kit_assets.h"
#include "_zv_shared/widgets/svg_picture_qtz.h"
#include "intro/intro_controller.h"
#include "intro/intro_screen.h"
#include "preferences/korvel_preference.h"
#include "support/gallery_look.h"
#include "support/temp_home.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// x of the middle of the green (current) dot.
int currentDotX(QWidget *indicator)
{
    // Grabs the indicator as drawn and scans only its middle row; a column counts only when its
    // colour equals the primary colour exactly, so blended edge pixels are left out.
    const QImage image = indicator->grab().toImage();
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, image.height() / 2) == baseTheme().primaryColor) {
            if (first < 0)
                first = x;
            last = x;
        }
    // The dot's middle is halfway between the first and last matching columns, so matches from x
    // 40 to x 48 give 44; with no match the result is -1, which the caller asserts against.
    return first < 0 ? -1 : (first + last) / 2;
}

// The share of a picture's box drawn in other than the page colour.
double drawnShare(SvgPictureQtz *picture, QWidget *window)
{
    const QImage image = window->grab().toImage();
    // pictureRect is in the picture's own coordinates; moving it by the picture's offset inside
    // the window puts the box in the coordinates of the grabbed image.
    const QRect box = picture->pictureRect().toRect().translated(picture->mapTo(window, QPoint(0, 0)));
    // The page colour is read from the pixel at (2, 2) of the grab, and every sample is compared
    // with it exactly.
    const QColor page = image.pixelColor(2, 2);
    int drawn = 0, all = 0;
    // Only every third pixel each way is sampled, so a 300 by 150 box is judged on about 100 by 50
    // points.
    for (int y = box.top(); y <= box.bottom(); y += 3)
        for (int x = box.left(); x <= box.right(); x += 3) {
            ++all;
            drawn += image.pixelColor(x, y) != page;
        }
    // An empty box yields 0 instead of a division by zero, so it fails the 0.15 check like an
    // empty picture.
    return all ? double(drawn) / all : 0;
}

// One instance runs for each look from allLooks(); lookName at the instantiation below gives each
// one a readable name.
class IntroLooks : public ::testing::TestWithParam<Look> {
protected:
    void SetUp() override
    {
        // The preferences must open before any screen reads them; if they do not, the test stops
        // here.
        ASSERT_TRUE(KorvelPreference::initSP().isOk());
        // Asset lookups go to the source tree so the slide pictures can be found; TearDown clears
        // the root again.
        KitAssets::setRoot(QStringLiteral(KORVEL_SOURCE_DIR));
        // applyLook reports whether the look reads right to left, and the positions below are
        // checked against that flag.
        rtl = applyLook(GetParam());
    }
    void TearDown() override
    {
        restoreDefaultLook();
        KitAssets::setRoot({});
    }
    TempHome home;
    bool rtl = false;
};

} // namespace

TEST_P(IntroLooks, SlidesShowTheirPicturesAndStepInReadingOrder)
{
    IntroScreen screen;
    screen.resize(1100, 700);
    screen.show();
    QCoreApplication::processEvents();
    const Look look = GetParam();

    // Onward is the reading direction: the next button at its end, the current dot moving that way.
    const int prevX = screen.prevButton()->mapTo(&screen, QPoint(0, 0)).x();
    const int nextX = screen.nextButton()->mapTo(&screen, QPoint(0, 0)).x();
    // In a right-to-left look the next button must lie left of the previous one, otherwise right
    // of it.
    EXPECT_EQ(nextX < prevX, rtl);
    int dotX = currentDotX(screen.indicator());
    ASSERT_GE(dotX, 0);
    // Slide 0 is checked as it opens; each later slide is reached with one click on next, and the
    // current dot must then have moved in the reading direction.
    for (int slide = 0; slide < IntroController::slideCount; ++slide) {
        if (slide > 0) {
            QTest::mouseClick(screen.nextButton(), Qt::LeftButton);
            QCoreApplication::processEvents();
            const int x = currentDotX(screen.indicator());
            EXPECT_EQ(x < dotX, rtl) << "slide " << slide;
            dotX = x;
        }
        ASSERT_EQ(screen.shownSlide(), slide);
        // Every slide's picture is a child named slidePicture, so the shown slide's picture is the
        // visible one; if several are visible the last found is taken.
        auto pictures = screen.findChildren<SvgPictureQtz *>(QStringLiteral("slidePicture"));
        SvgPictureQtz *shown = nullptr;
        for (SvgPictureQtz *p : pictures)
            if (p->isVisible())
                shown = p;
        ASSERT_TRUE(shown) << "slide " << slide;
        EXPECT_FALSE(shown->showsErrorPicture()) << shown->shownFile().toStdString();
        // More than 15 percent of the sampled points must differ from the page colour, so a
        // picture that loads yet draws almost nothing still fails.
        EXPECT_GT(drawnShare(shown, &screen), 0.15) << "slide " << slide << ": no empty band";
        // For slide 2 in an English light look the grab is saved as intro_2_en_light.png in the
        // gallery folder.
        const QString file = QStringLiteral("%1/intro_%2_%3_%4.png")
                                 .arg(galleryDir())
                                 .arg(slide)
                                 .arg(QString::fromLatin1(look.lang), look.light ? QStringLiteral("light") : QStringLiteral("dark"));
        screen.grab().save(file);
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, IntroLooks, allLooks(), lookName);

TEST(SvgPictureQtzTest, AppendsTheEndingAndReplacesAnUnreadablePicture)
{
    KitAssets::setRoot(QStringLiteral(KORVEL_SOURCE_DIR));
    // assetPath adds the .svg ending only when it is absent; a name that already ends in it comes
    // back unchanged.
    EXPECT_EQ(SvgPictureQtz::assetPath(QStringLiteral("assets/images/r_slide1")), QStringLiteral("assets/images/r_slide1.svg"));
    EXPECT_EQ(SvgPictureQtz::assetPath(QStringLiteral("assets/images/r_slide1.svg")), QStringLiteral("assets/images/r_slide1.svg"));

    SvgPictureQtz found(QStringLiteral("assets/images/r_slide1"), 300, 150);
    EXPECT_FALSE(found.showsErrorPicture());
    EXPECT_TRUE(found.shownFile().endsWith(QStringLiteral("assets/images/r_slide1.svg")));

    // A name with no readable file shows ic_error.svg instead; the widget keeps its requested 20
    // by 20 size while the drawn picture takes 10 by 10 of it.
    SvgPictureQtz missing(QStringLiteral("assets/images/no_such_picture"), 20, 20);
    EXPECT_TRUE(missing.showsErrorPicture());
    EXPECT_TRUE(missing.shownFile().endsWith(QStringLiteral("assets/images/ic_error.svg")));
    EXPECT_FALSE(KitAssets::svgSize(missing.shownFile()).isEmpty()) << "the replacement itself is readable";
    EXPECT_EQ(missing.size(), QSize(20, 20));
    EXPECT_EQ(missing.pictureRect().size(), QSizeF(10, 10));
    KitAssets::setRoot({});
}
