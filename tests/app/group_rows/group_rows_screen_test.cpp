// The rows screen of the add/edit flow, the same for cheques and invoices: the sort sheet reorders
// the rows the user sees only on Submit Changes and remembers its choices; a row's delete asks
// first, Cancel keeps the row and Yes removes it (the last row too); the editor's Cancel on the only
// row is refused with the kind's "one row is required" toast and the row stays open; the delete of
// the selected rows asks with their count and leaves selection mode.
#include "core/database/dao/group_fixture.h"

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_check_box.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "_zv_shared/widgets/modal_route.h"
#include "cheque_group/add_or_edit/add_cheque_list_item.h"
#include "cheque_group/add_or_edit/cheque_base_controller.h"
#include "cheque_group/add_or_edit/cheques_screen.h"
#include "_zv_shared/widgets/choice_tile.h"
#include "factor_group/add_or_edit/factors_screen.h"
#include "factor_group/factor_base_controller.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "preferences/korveltems.h"
#include "support/gtest_qtry.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// One row as the tests give it: an amount and a due date so many days from today.
struct Row {
    // Amount of the row, shown formatted with thousands separators under the English locale, such
    // as "2,000".
    double amount;
    // Days from today to the due date. Dates are relative so the order of the rows does not depend
    // on when the tests run.
    int daysAhead;
    // When true, the row starts with its editor open.
    bool editing = false;
};

// Uses the start of the day, so two rows with the same daysAhead get equal timestamps, which the
// equal-rows delete test relies on.
QDateTime dayFromToday(int days) { return QDate::currentDate().addDays(days).startOfDay(); }

// Every text drawn by the kit's text widgets inside w.
QStringList textsIn(const QWidget *w)
{
    QStringList out;
    // Hidden text widgets are skipped, so only text that is on screen is collected.
    for (const AppText *t : w->findChildren<AppText *>())
        if (!t->isHidden())
            out << t->text();
    return out;
}

AppButton *buttonLabelled(const QWidget *w, const QString &label)
{
    // Returns the first button whose label matches, or null if none does.
    for (AppButton *b : w->findChildren<AppButton *>())
        if (b->label() == label)
            return b;
    return nullptr;
}

// The amount texts of the rows from the top of the list down, as laid out on screen.
QStringList amountsShown(QWidget *screen, QList<QWidget *> rows)
{
    // Orders the rows by their vertical position on screen, so the result shows the laid-out order
    // and not the order of the widget list.
    std::sort(rows.begin(), rows.end(), [screen](QWidget *a, QWidget *b) {
        return a->mapTo(screen, QPoint()).y() < b->mapTo(screen, QPoint()).y();
    });
    QStringList out;
    for (QWidget *r : rows)
        if (auto *amount = r->findChild<AppText *>(QStringLiteral("amount")))
            out << amount->text().section(QLatin1Char(' '), 0, 0);
    return out;
}

// Adapter for the cheque rows screen. The typed tests call make, read rows and open menus through
// it without knowing the concrete controller or screen.
class ChequeRows {
public:
    void make(const QList<Row> &rows)
    {
        // A new controller is made on each call, so the loop in the sort test starts every case
        // from fresh rows.
        c = std::make_unique<AddChequeController>();
        for (const Row &r : rows) {
            // addNewCheque appends a row, and back() then fills in that new row.
            c->addNewCheque();
            AddChequeItemDto &dto = c->cheques.back();
            dto.price = r.amount;
            dto.date = dayFromToday(r.daysAhead).toMSecsSinceEpoch();
            dto.isEditing = r.editing;
        }
        // Totals are recomputed because the row fields were written directly, not through the
        // controller.
        c->calculatePriceSumAndCount();
        // The screen gets a raw pointer to the controller, so the screen must be destroyed first;
        // TearDown does this.
        screen = std::make_unique<ChequesScreen>(c.get());
    }
    QList<QWidget *> rowWidgets() const
    {
        QList<QWidget *> out;
        // Hidden items are skipped, so deleted or collapsed rows are not counted as shown.
        for (AddChequeListItem *i : screen->rowItems())
            if (!i->isHidden())
                out << i;
        return out;
    }
    int count() const { return int(c->cheques.size()); }
    bool editing(int i) const { return c->cheques[size_t(i)].isEditing; }
    ModalRoute *openSort() { return screen->openSort(); }
    static QString byPrice() { return QStringLiteral("sortPrice"); }
    static QString byDate() { return QStringLiteral("sortDate"); }
    static bool chosen(QWidget *choice) { return qobject_cast<ChoiceTile *>(choice)->chosen(); }
    // Delete from the row's actions menu, as a right click offers it.
    void chooseDelete(int i)
    {
        auto *item = qobject_cast<AddChequeListItem *>(rowWidgets().at(i));
        // The menu is opened at a point inside the row. The action is triggered directly and the
        // menu closed, with no click on the menu itself.
        QMenu *menu = item->showActionsSheet(item->mapToGlobal(QPoint(5, 5)));
        menu->findChild<QAction *>(QStringLiteral("delete"))->trigger();
        menu->close();
    }
    // Select from the row's actions menu: selection mode with that row ticked.
    void chooseSelect(int i)
    {
        auto *item = qobject_cast<AddChequeListItem *>(rowWidgets().at(i));
        QMenu *menu = item->showActionsSheet(item->mapToGlobal(QPoint(5, 5)));
        menu->findChild<QAction *>(QStringLiteral("select"))->trigger();
        menu->close();
    }
    bool selectMode() const { return c->isSelectionMode(); }
    QAbstractButton *rowCancel(int i) const { return rowWidgets().at(i)->findChild<AppButton *>(QStringLiteral("cancelRow")); }
    static QString deleteTitle() { return S::current().deleteCheque(); }
    // Builds the title from its parts; for example, n = 2 gives delete_ + " 2 " + cheque.
    static QString deleteManyTitle(int n) { return S::current().delete_() + QStringLiteral(" %1 ").arg(n) + S::current().cheque(); }
    static QString oneRequired() { return S::current().oneChequeIsRequired(); }

    std::unique_ptr<AddChequeController> c;
    std::unique_ptr<ChequesScreen> screen;
};

// Adapter for the invoice rows screen. The rows are built as DTOs from newFactor and handed to the
// controller together in one call.
class FactorRows {
public:
    void make(const QList<Row> &rows)
    {
        c = std::make_unique<AddFactorController>();
        std::vector<FactorDto> dtos;
        for (const Row &r : rows) {
            FactorDto f = c->newFactor();
            f.amount = r.amount;
            f.date = dayFromToday(r.daysAhead);
            f.editing = r.editing;
            dtos.push_back(f);
        }
        c->setFactors(dtos);
        c->calculatePriceSumAndCount();
        screen = std::make_unique<FactorsScreen>(c.get());
    }
    QList<QWidget *> rowWidgets() const
    {
        QList<QWidget *> out;
        // All items are returned, with no hidden-item filter like the one the cheque adapter uses.
        for (FactorListItem *i : screen->items())
            out << i;
        return out;
    }
    int count() const { return int(c->factors().size()); }
    bool editing(int i) const { return c->factors().at(size_t(i)).editing; }
    ModalRoute *openSort() { return screen->openSortSheet(); }
    static QString byPrice() { return QStringLiteral("byPrice"); }
    static QString byDate() { return QStringLiteral("byDate"); }
    // Invoice choices count as chosen through their radio mark, not through ChoiceTile::chosen.
    static bool chosen(QWidget *choice) { return choice->findChild<AppRadioMark *>()->isOn(); }
    // Delete from the row's actions sheet.
    void chooseDelete(int i)
    {
        // The actions sheet is opened for the row's key and its delete button is clicked, which
        // asks before anything is removed.
        ModalRoute *actions = screen->openActions(c->factors().at(size_t(i)).key);
        QTest::mouseClick(actions->content()->findChild<AppButton *>(QStringLiteral("delete")), Qt::LeftButton);
    }
    // Select from the row's actions sheet: selection mode with that row ticked.
    void chooseSelect(int i)
    {
        ModalRoute *actions = screen->openActions(c->factors().at(size_t(i)).key);
        QTest::mouseClick(actions->content()->findChild<AppButton *>(QStringLiteral("select")), Qt::LeftButton);
    }
    bool selectMode() const { return c->isSelectMode(); }
    QAbstractButton *rowCancel(int i) const { return rowWidgets().at(i)->findChild<AppButton *>(QStringLiteral("cancel")); }
    static QString deleteTitle() { return S::current().deleteFactor(); }
    static QString deleteManyTitle(int n) { return S::current().deleteFactorWithCount(n); }
    static QString oneRequired() { return S::current().oneFactorRequired(); }

    std::unique_ptr<AddFactorController> c;
    std::unique_ptr<FactorsScreen> screen;
};

template <typename Kind>
class GroupRowsScreenTest : public GroupDaoTest {
protected:
    // Sets an English locale, left-to-right layout and the theme, so that formatted amounts such
    // as "2,000" and the localized labels match what the tests compare.
    void SetUp() override
    {
        GroupDaoTest::SetUp();
        KitAssets::setRoot(QStringLiteral(KORVEL_SOURCE_DIR));
        S::load(QStringLiteral("en"));
        KorvelGlobal::instance()->setAppLocale(QStringLiteral("en"));
        QApplication::setLayoutDirection(Qt::LeftToRight);
        AppThemeModeManager::instance().setLanguageCode(QStringLiteral("en"));
        AppThemeModeManager::instance().apply();
        // Rows are filled by the tests; no calculator or calendar opens by itself.
        KorvelGlobal::instance()->setIsAutoCalculatorAndCalendar(false);
        KorvelGlobal::instance()->setIsAutoCalculatorAndCalendar(false);
    }
    // Closes the routes, then destroys the screen before the controller it points to, flushing
    // deferred deletions in between.
    void TearDown() override
    {
        if (rows.screen)
            for (ModalRoute *r : ModalRoute::openRoutes(rows.screen.get()))
                r->close();
        rows.screen.reset();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        rows.c.reset();
        GroupDaoTest::TearDown();
    }
    void show(const QList<Row> &r)
    {
        rows.make(r);
        rows.screen->resize(1100, 800);
        rows.screen->show();
        settle();
    }
    // Processes events, flushes deferred deletions and processes again, so widgets removed with
    // deleteLater are gone from findChildren before a check.
    static void settle()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    // Settles first, so any reorder or removal still pending is reflected in the result.
    QStringList shown() { settle(); return amountsShown(rows.screen.get(), rows.rowWidgets()); }
    ModalRoute *topRoute() const
    {
        const auto open = ModalRoute::openRoutes(rows.screen.get());
        // The last open route is taken as the one on top, and null means nothing is open.
        return open.isEmpty() ? nullptr : open.back();
    }
    QStringList toasts() const
    {
        QStringList out;
        // Collects the text of every toast currently visible over the screen.
        for (ToastWidget *t : KorvelToast::visibleToasts(rows.screen.get()))
            out << t->text();
        return out;
    }
    void click(ModalRoute *route, const QString &name)
    {
        // A failed ASSERT here returns only from this helper, but the test is still marked as
        // failed.
        auto *w = route->content()->findChild<QWidget *>(name);
        ASSERT_TRUE(w) << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton);
        settle();
    }

    // Amounts 2,000 / 3,000 / 1,000 due in 30 / 10 / 20 days: price and date orders differ.
    const QList<Row> three{{2000, 30}, {3000, 10}, {1000, 20}};
    Kind rows;
};

using Kinds = ::testing::Types<ChequeRows, FactorRows>;
class KindNames {
public:
    template <typename T>
    static std::string GetName(int)
    {
        // Names the typed instances so that failures read "Cheques" or "Invoices" and not an
        // index.
        return std::is_same_v<T, ChequeRows> ? "Cheques" : "Invoices";
    }
};
TYPED_TEST_SUITE(GroupRowsScreenTest, Kinds, KindNames);

TYPED_TEST(GroupRowsScreenTest, SortSheetReordersTheRowsOnSubmitOnly)
{
    struct Case {
        QString key;
        bool ascending;
        QStringList expected;
    };
    const QList<Case> cases{
        {TypeParam::byPrice(), true, {"1,000", "2,000", "3,000"}},
        {TypeParam::byPrice(), false, {"3,000", "2,000", "1,000"}},
        {TypeParam::byDate(), true, {"3,000", "1,000", "2,000"}},
        {TypeParam::byDate(), false, {"2,000", "1,000", "3,000"}},
    };
    // Each case rebuilds the screen and controller, so one case's sort choice cannot carry into
    // the next.
    for (const Case &k : cases) {
        SCOPED_TRACE((k.key + (k.ascending ? " ascending" : " descending")).toStdString());
        this->show(this->three);
        // Before any sort, the rows appear in the order they were inserted.
        ASSERT_EQ(this->shown(), (QStringList{"2,000", "3,000", "1,000"}));
        ModalRoute *sheet = this->rows.openSort();
        ASSERT_TRUE(sheet);
        this->click(sheet, k.key);
        this->click(sheet, k.ascending ? QStringLiteral("ascending") : QStringLiteral("descending"));
        // Choosing alone moves nothing.
        EXPECT_EQ(this->shown(), (QStringList{"2,000", "3,000", "1,000"}));
        this->click(sheet, QStringLiteral("submit"));
        EXPECT_FALSE(this->topRoute());
        EXPECT_EQ(this->shown(), k.expected);
        // Only the screen is reset here; the next call to show replaces the controller through
        // make.
        this->rows.screen.reset();
        this->settle();
    }
}

TYPED_TEST(GroupRowsScreenTest, SortSheetClosedWithoutSubmitLeavesTheOrderAndKeepsTheChoices)
{
    this->show(this->three);
    ModalRoute *sheet = this->rows.openSort();
    ASSERT_TRUE(sheet);
    QWidget *content = sheet->content();
    // First time: Ascending chosen, no sort key.
    EXPECT_FALSE(TypeParam::chosen(content->findChild<QWidget *>(TypeParam::byPrice())));
    EXPECT_FALSE(TypeParam::chosen(content->findChild<QWidget *>(TypeParam::byDate())));
    EXPECT_TRUE(TypeParam::chosen(content->findChild<QWidget *>(QStringLiteral("ascending"))));
    EXPECT_FALSE(TypeParam::chosen(content->findChild<QWidget *>(QStringLiteral("descending"))));

    this->click(sheet, TypeParam::byDate());
    this->click(sheet, QStringLiteral("descending"));
    // Closing the sheet without Submit must leave the row order as it was.
    sheet->close();
    this->settle();
    EXPECT_FALSE(this->topRoute());
    EXPECT_EQ(this->shown(), (QStringList{"2,000", "3,000", "1,000"}));

    sheet = this->rows.openSort();
    ASSERT_TRUE(sheet);
    content = sheet->content();
    EXPECT_FALSE(TypeParam::chosen(content->findChild<QWidget *>(TypeParam::byPrice())));
    EXPECT_TRUE(TypeParam::chosen(content->findChild<QWidget *>(TypeParam::byDate())));
    EXPECT_FALSE(TypeParam::chosen(content->findChild<QWidget *>(QStringLiteral("ascending"))));
    EXPECT_TRUE(TypeParam::chosen(content->findChild<QWidget *>(QStringLiteral("descending"))));
    // Submit with the remembered choices applies them.
    this->click(sheet, QStringLiteral("submit"));
    // Due date descending: 2,000 (30), 1,000 (20), 3,000 (10).
    EXPECT_EQ(this->shown(), (QStringList{"2,000", "1,000", "3,000"}));
}

TYPED_TEST(GroupRowsScreenTest, DeleteAsksFirstCancelKeepsAndYesRemovesTheRow)
{
    this->show(this->three);
    // Row 1 is the 3,000 row, whose amount the dialog is expected to show.
    this->rows.chooseDelete(1);
    this->settle();
    ModalRoute *dialog = this->topRoute();
    ASSERT_TRUE(dialog);
    const QString asked = textsIn(dialog->content()).join(QLatin1Char('|'));
    EXPECT_TRUE(asked.contains(TypeParam::deleteTitle())) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("3,000"))) << asked.toStdString();
    EXPECT_EQ(this->rows.count(), 3); // nothing removed before the answer

    QTest::mouseClick(buttonLabelled(dialog->content(), S::current().cancel()), Qt::LeftButton);
    this->settle();
    EXPECT_FALSE(this->topRoute());
    EXPECT_EQ(this->shown(), (QStringList{"2,000", "3,000", "1,000"}));

    this->rows.chooseDelete(1);
    this->settle();
    dialog = this->topRoute();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(buttonLabelled(dialog->content(), S::current().yes()), Qt::LeftButton);
    this->settle();
    EXPECT_FALSE(this->topRoute());
    // Only the asked row is removed; the other two keep their order.
    EXPECT_EQ(this->shown(), (QStringList{"2,000", "1,000"}));
}

TYPED_TEST(GroupRowsScreenTest, DeleteRemovesEvenTheLastRow)
{
    // The only row, to show that deleting does not refuse when it would leave the list empty.
    this->show({{2000, 30}});
    this->rows.chooseDelete(0);
    this->settle();
    ModalRoute *dialog = this->topRoute();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(buttonLabelled(dialog->content(), S::current().yes()), Qt::LeftButton);
    this->settle();
    EXPECT_EQ(this->rows.count(), 0);
    EXPECT_TRUE(this->shown().isEmpty());
}

TYPED_TEST(GroupRowsScreenTest, DeleteRemovesTheRowItWasAskedForAndNotAnEqualOneBeforeIt)
{
    // Same amount and due date: equal rows, told apart here only by the second's open editor.
    this->show({{2000, 30}, {2000, 30, true}});
    // Row 1 is the one with its editor open, so the row that remains must be the closed one.
    this->rows.chooseDelete(1);
    this->settle();
    ModalRoute *dialog = this->topRoute();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(buttonLabelled(dialog->content(), S::current().yes()), Qt::LeftButton);
    this->settle();
    ASSERT_EQ(this->rows.count(), 1);
    EXPECT_FALSE(this->rows.editing(0)) << "the closed first row stays";
}

TYPED_TEST(GroupRowsScreenTest, DeleteOfTheSelectedRowsAsksWithTheCountAndLeavesSelectionMode)
{
    this->show(this->three);
    // Ticks row 0 (2,000). The tap below on row 2 (1,000) adds a second, which leaves 3,000 after
    // the delete.
    this->rows.chooseSelect(0);
    this->settle();
    ASSERT_TRUE(this->rows.selectMode());
    QTest::mouseClick(this->rows.rowWidgets().at(2), Qt::LeftButton); // a tap ticks a second row
    this->settle();
    auto deleteSelected = [this] { return this->rows.screen->template findChild<AppButton *>(QStringLiteral("deleteSelected")); };
    ASSERT_TRUE(deleteSelected());

    QTest::mouseClick(deleteSelected(), Qt::LeftButton);
    this->settle();
    ModalRoute *dialog = this->topRoute();
    ASSERT_TRUE(dialog);
    const QString asked = textsIn(dialog->content()).join(QLatin1Char('|'));
    // The title carries the count of ticked rows, which is 2.
    EXPECT_TRUE(asked.contains(TypeParam::deleteManyTitle(2))) << asked.toStdString();
    QTest::mouseClick(buttonLabelled(dialog->content(), S::current().cancel()), Qt::LeftButton);
    this->settle();
    EXPECT_FALSE(this->topRoute());
    EXPECT_EQ(this->rows.count(), 3);
    // Cancel keeps the rows and also keeps selection mode.
    EXPECT_TRUE(this->rows.selectMode());

    QTest::mouseClick(deleteSelected(), Qt::LeftButton);
    this->settle();
    dialog = this->topRoute();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(buttonLabelled(dialog->content(), S::current().yes()), Qt::LeftButton);
    this->settle();
    EXPECT_FALSE(this->topRoute());
    EXPECT_EQ(this->shown(), QStringList{"3,000"});
    EXPECT_FALSE(this->rows.selectMode());
    EXPECT_FALSE(deleteSelected()) << "the app bar is back in normal mode";
}

TYPED_TEST(GroupRowsScreenTest, CancelOnTheOnlyRowIsRefusedAndTheRowStaysOpen)
{
    // Complete or not, the only row cannot be cancelled away.
    for (const double amount : {2000.0, 0.0}) {
        SCOPED_TRACE(amount);
        // An amount of 0 gives an incomplete row, which is refused just like a complete one.
        this->show({{amount, 30, true}});
        QAbstractButton *cancel = this->rows.rowCancel(0);
        ASSERT_TRUE(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        this->settle();
        EXPECT_EQ(this->toasts(), QStringList{TypeParam::oneRequired()});
        EXPECT_EQ(this->rows.count(), 1);
        EXPECT_TRUE(this->rows.editing(0));
        ASSERT_TRUE(this->rows.rowCancel(0)) << "the row's editor is still shown";
        // The screen is reset for each amount so the next iteration opens on a fresh screen.
        this->rows.screen.reset();
        this->settle();
    }
}

} // namespace
