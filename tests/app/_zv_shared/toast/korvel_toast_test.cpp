#include <QDir>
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
    ToastWidget *t = KorvelToast::showErrorToast(&window);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text(), "An unknown error occurred");
    EXPECT_EQ(t->codeLine(), "");
    EXPECT_TRUE(generalLog().contains("[Toast] error\n message: unknown\n"));

    ToastWidget *coded = KorvelToast::showErrorToast(&window, QString("Not found"), QVariant(404));
    EXPECT_EQ(coded->text(), "Not found");
    EXPECT_EQ(coded->codeLine(), "code : 404");
    EXPECT_TRUE(generalLog().contains("[Toast] error\n message: Not found\n"));
    // Stacked one under the other at the top centre.
    EXPECT_EQ(KorvelToast::visibleToasts(&window).size(), 2);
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
    EXPECT_EQ(t->text().split('\n').size(), 10);
    EXPECT_TRUE(t->text().endsWith("line 10"));
}

TEST_F(ToastTest, ToastClosesItselfWhenItsTimeIsUpAndOffersCloseOnHover)
{
    QPointer<ToastWidget> t = KorvelToast::showSuccessToast(&window, "Bye");
    EXPECT_FALSE(t->closeButtonVisible());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(t, &enter);
    EXPECT_TRUE(t->closeButtonVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return t.isNull(); }, 4000));
    EXPECT_TRUE(KorvelToast::visibleToasts(&window).isEmpty());
}

} // namespace

