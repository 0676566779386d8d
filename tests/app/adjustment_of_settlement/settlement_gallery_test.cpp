// Renders the settlement page with both groups chosen, its result, the cheque picker dialog and
// the title-bar search dropdown in Persian and English, light and dark, into <build>/gallery, and
// checks what a reader of each language expects: the cheque slot on the start side, nothing cut.
#include "settlement_fixture.h"

#include <QApplication>
#include <QImage>

#include "_core/scaffold/app_scaffold.h"
#include "_core/scaffold/desktop_title_bar.h"
#include "adjustment_of_settlement/select_cheque_group_grid.h"
#include "adjustment_of_settlement/settlement_result_widget.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "desktop_search/desktop_search_box.h"
#include "support/timer_waits.h"
#include "support/visible_text.h"

using namespace korvel;
using namespace korvel::test;

namespace {

class SettlementGallery : public SettlementPageTest, public ::testing::WithParamInterface<Look> {
protected:
    void SetUp() override
    {
        SettlementPageTest::SetUp();
        rtl = applyLook(GetParam());
        DesktopTitleBar::setSearchBoxFactory([](QWidget *parent) -> QWidget * { return new DesktopSearchBox(parent); });
        framed.addRoute(QStringLiteral("/home"), {}, [](const RouteState &) {
            AppScaffoldOptions o;
            o.limitBodyWidth = false; // as the home screen frames it
            return new AppScaffold(new AdjustmentOfSettlementScreen(), o);
        });
        delete nav;
        nav = new AppNavigator(&stack, framed, &stack);
        AppNavigator::setRoot(nav);
    }
    void TearDown() override
    {
        DesktopTitleBar::setSearchBoxFactory({});
        SettlementPageTest::TearDown();
    }
    void save(const QString &what)
    {
        ASSERT_TRUE(flushQueued());
        const Look l = GetParam();
        const QString file = QStringLiteral("%1/%2_%3_%4.png").arg(galleryDir(), what, QString::fromLatin1(l.lang),
                                                                   l.light ? QStringLiteral("light") : QStringLiteral("dark"));
        ASSERT_TRUE(stack.grab().toImage().save(file)) << file.toStdString();
    }

    RouteTable framed;
    bool rtl = false;
};

} // namespace

TEST_P(SettlementGallery, PageResultPickerAndSearchDropdown)
{
    addSettlementGroups();
    nav->goNamed(QStringLiteral("/home"));
    stack.resize(1300, 800);
    stack.show();
    ASSERT_TRUE(flushQueued());
    auto *page = stack.findChild<AdjustmentOfSettlementScreen *>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(chooseSettlementGroups());
    ASSERT_TRUE(flushQueued());
    // The cheque slot stands on the start side of the reading direction.
    const int chequeX = page->chequeSlot()->mapTo(page, QPoint(0, 0)).x();
    const int factorX = page->factorSlot()->mapTo(page, QPoint(0, 0)).x();
    EXPECT_EQ(chequeX > factorX, rtl);
    save(QStringLiteral("settlement_page"));

    ModalRoute *result = page->openResult();
    ASSERT_TRUE(result);
    ASSERT_TRUE(flushQueued());
    auto *widget = result->content()->findChild<SettlementResultWidget *>();
    if (!widget)
        widget = qobject_cast<SettlementResultWidget *>(result->content());
    ASSERT_TRUE(widget);
    EXPECT_EQ(cutTexts(widget), QStringList());
    save(QStringLiteral("settlement_result"));
    result->close();

    ModalRoute *picker = page->openChequePicker();
    ASSERT_TRUE(picker);
    save(QStringLiteral("settlement_picker"));
    picker->close();

    auto *box = stack.findChild<DesktopSearchBox *>();
    ASSERT_TRUE(box);
    box->onChanged(QStringLiteral("s"));
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->isDropdownShown() && !box->isLoading(); }, 5000));
    // The dropdown hangs under the field, inside the window.
    const QRect field(box->field()->mapTo(&stack, QPoint(0, 0)), box->field()->size());
    EXPECT_GE(box->dropdown()->geometry().top(), field.bottom());
    EXPECT_TRUE(stack.rect().contains(box->dropdown()->geometry()));
    save(QStringLiteral("search_dropdown"));
}

INSTANTIATE_TEST_SUITE_P(Looks, SettlementGallery, allLooks(), lookName);
