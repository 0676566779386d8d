/*
 * Tests KorvelToast's static helpers, which put ToastWidgets on a parent window, write each
 * toast's kind and message to the general log, stack visible toasts at the top centre and close
 * them when their time is up. The fixture loads preferences and the English catalogue and shows a
 * 900x600 window. The tests read the general log kept by the temporary home. The pixel helpers
 * render a toast with its fade turned off and sample its round icon to tell a check mark from an
 * exclamation.
 */
#include <QDir>
#include <QGraphicsEffect>
#include <QImage>
#include <QFile>
#include <QLocale>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "global/korvel_global.h"
#include "preferences/korvel_preference.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "generated/l10n.h"
#include "support/temp_home.h"

using namespace korvel;

namespace {

class ToastTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(KorvelPreference::initSP().isOk());
        S::load(QStringLiteral("en"));
        window.resize(900, 600);
        window.show();
    }
    QString generalLog() const { return home.generalLog(); }

    test::TempHome home;
    QWidget window;
};

TEST_F(ToastTest, ErrorToastWithoutMessageShowsTheCatalogueTextAndLogsUnknown)
{
    // With no message, the toast shows the catalogue's unknown-error text, has an empty code line
    // and logs the word "unknown".
    ToastWidget *t = KorvelToast::showErrorToast(&window);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text(), "An unknown error occurred");
    EXPECT_EQ(t->codeLine(), "");
    EXPECT_TRUE(generalLog().contains("[Toast] error\n message: unknown\n"));

    // A code given as a QVariant shows on its own line, here "code : 404".
    ToastWidget *coded = KorvelToast::showErrorToast(&window, QString("Not found"), QVariant(404));
    EXPECT_EQ(coded->text(), "Not found");
    EXPECT_EQ(coded->codeLine(), "code : 404");
    EXPECT_TRUE(generalLog().contains("[Toast] error\n message: Not found\n"));
    // Stacked one under the other at the top centre.
    EXPECT_EQ(KorvelToast::visibleToasts(&window).size(), 2);
    // The second toast starts at or below the first one's bottom edge.
    EXPECT_GT(coded->y(), t->y() + t->height() - 1);
    EXPECT_NEAR(t->x() + t->width() / 2, window.width() / 2, 1);
}

TEST_F(ToastTest, KindsLogTheirWordAndInformationStaysThreeTimesAsLong)
{
    ToastWidget *s = KorvelToast::showSuccessToast(&window, "Saved");
    ToastWidget *w = KorvelToast::showWarningToast(&window, "Careful");
    ToastWidget *i = KorvelToast::showInfoToast(&window, "FYI");
    const QString log = generalLog();
    EXPECT_TRUE(log.contains("[Toast] success\n message: Saved\n"));
    EXPECT_TRUE(log.contains("[Toast] warning\n message: Careful\n"));
    EXPECT_TRUE(log.contains("[Toast] info\n message: FYI\n"));
    EXPECT_EQ(s->displayDurationMs(), 2000);
    EXPECT_EQ(w->displayDurationMs(), 2000);
    // Info stays for 6000 ms against 2000 for success and warning, and warning fades over 500 ms
    // against 300.
    EXPECT_EQ(i->displayDurationMs(), 3 * s->displayDurationMs());
    EXPECT_EQ(w->animationDurationMs(), 500);
    EXPECT_EQ(s->animationDurationMs(), 300);
}

TEST_F(ToastTest, LongMessageIsCutAfterTheTenthLine)
{
    QStringList lines;
    for (int n = 1; n <= 12; ++n)
        lines << QString("line %1").arg(n);
    ToastWidget *t = KorvelToast::showInfoToast(&window, lines.join('\n'));
    // Of 12 lines, the first 10 are kept and the rest are dropped.
    EXPECT_EQ(t->text().split('\n').size(), 10);
    EXPECT_TRUE(t->text().endsWith("line 10"));
}

TEST_F(ToastTest, ToastClosesItselfWhenItsTimeIsUpAndOffersCloseOnHover)
{
    QPointer<ToastWidget> t = KorvelToast::showSuccessToast(&window, "Bye");
    EXPECT_FALSE(t->closeButtonVisible());
    // Hovering shows the close button, but the toast still closes on its own. The 4000 ms wait
    // covers the 2000 ms display, and the QPointer turns null once the widget is deleted.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(t, &enter);
    EXPECT_TRUE(t->closeButtonVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.isNull(); }, 4000));
    EXPECT_TRUE(KorvelToast::visibleToasts(&window).isEmpty());
}

} // namespace


namespace {

// The colour drawn at a point of the toast's round icon, whose centre is 23 px in from the start
// side and 27 px down.
QColor iconPixel(ToastWidget *t, qreal dx, qreal dy)
{
    // Drawn as it stands once faded in.
    QImage image(t->size(), QImage::Format_ARGB32);
    // The white fill is what shows wherever the toast paints nothing.
    image.fill(Qt::white);
    // The fade is turned off only for the render, so the icon is sampled at full opacity, then
    // turned back on.
    QGraphicsEffect *fade = t->graphicsEffect();
    if (fade)
        fade->setEnabled(false);
    t->render(&image);
    if (fade)
        fade->setEnabled(true);
    // The icon's centre is mirrored from the right edge when the toast is laid out right to left.
    const qreal cx = t->isRightToLeft() ? t->width() - 23 : 23;
    return image.pixelColor(QPoint(int(cx + dx), int(27 + dy)));
}

bool isBackground(const QColor &seen, const QColor &background)
{
    // Within 40 on each channel counts as the icon's fill colour, allowing for antialiased edges.
    return std::abs(seen.red() - background.red()) < 40 && std::abs(seen.green() - background.green()) < 40
           && std::abs(seen.blue() - background.blue()) < 40;
}

} // namespace

// A success toast carries a check mark: the column where "!" stands stays clear, the mark's low
// corner is drawn. An error toast keeps its "!".
TEST_F(ToastTest, SuccessShowsACheckMarkNotAnExclamation)
{
    const QColor green(0x3B, 0xC2, 0x8F);
    ToastWidget *s = KorvelToast::showSuccessToast(&window, "Saved");
    // Offsets are taken from the icon's centre: just above it is the exclamation's stroke, and
    // down-left of it is the check mark's corner.
    EXPECT_TRUE(isBackground(iconPixel(s, 0, -3), green)) << "no upright stroke through the centre";
    EXPECT_FALSE(isBackground(iconPixel(s, -1.5, 3.5), green)) << "the check mark's corner";
    const QColor red(0xF9, 0x21, 0x2E);
    ToastWidget *e = KorvelToast::showErrorToast(&window, QString("Failed"));
    EXPECT_FALSE(isBackground(iconPixel(e, 0, -3), red)) << "the exclamation's stroke";
}
