/*
 * Tests TapFieldFrame through ProbeField, a subclass whose hooks count opens and switch the error
 * state. The border colour is read from a grabbed pixel on the left edge. It must follow the theme
 * border, then the theme error colour, then a custom error colour. Opening happens on a
 * left-button release inside the widget and on Return or Enter, but not on a right-button release,
 * a release outside, or Space.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/tap_field_frame.h"

namespace korvel {
namespace {

class ProbeField : public TapFieldFrame {
public:
    int opened = 0;
    bool error = false;
    // While this is left default, the border shows the theme's error colour, as the first error
    // check expects.
    QColor customError;

protected:
    void openFromTap() override { ++opened; }
    bool showsError() const override { return error; }
    QColor errorBorderColor() const override { return customError; }
};

QColor leftEdge(ProbeField &f)
{
    const QImage img = f.grab().toImage();
    // Samples column 0 at mid height, a pixel the checks expect to carry the border colour.
    return img.pixelColor(0, TapFieldFrame::fieldHeight / 2);
}

bool near(const QColor &a, const QColor &b)
{
    // Allows up to 3 difference per channel; alpha is not compared.
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 && std::abs(a.blue() - b.blue()) <= 3;
}

TEST(TapFieldFrame, BorderFollowsErrorAndItsOverride)
{
    ProbeField f;
    f.resize(200, TapFieldFrame::fieldHeight);
    const AppTheme &t = appTheme();
    EXPECT_TRUE(near(leftEdge(f), t.colors().borderColor)) << leftEdge(f).name().toStdString();
    f.error = true;
    EXPECT_TRUE(near(leftEdge(f), t.colors().errorColor)) << leftEdge(f).name().toStdString();
    f.customError = QColor(10, 200, 30);
    EXPECT_TRUE(near(leftEdge(f), f.customError)) << leftEdge(f).name().toStdString();
}

TEST(TapFieldFrame, OpensOnLeftReleaseInsideAndOnEnterOnly)
{
    ProbeField f;
    f.resize(200, TapFieldFrame::fieldHeight);
    f.show();
    QTest::mouseRelease(&f, Qt::RightButton, {}, QPoint(20, 20));
    // x = 250 lies beyond the 200-pixel width set above.
    QTest::mouseRelease(&f, Qt::LeftButton, {}, QPoint(250, 20)); // released after dragging out
    EXPECT_EQ(f.opened, 0);
    QTest::mouseRelease(&f, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(f.opened, 1);
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&f, &press);
        EXPECT_TRUE(press.isAccepted());
    }
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QCoreApplication::sendEvent(&f, &space);
    // Three opens: the inside left release, then Return and Enter; Space adds none.
    EXPECT_EQ(f.opened, 3);
}

} // namespace
} // namespace korvel
