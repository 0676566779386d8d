// The rows of the cheque and invoice group grids, driven with the mouse as a user does: the
// selection box, the title's quick views, the action icons, the tinted raas box, the pin mark and
// the sort shown in the header. One typed suite over both kinds, so neither can drift.
#include "core/database/dao/group_fixture.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QTableView>
#include <QTest>

#include "_core/routes/app_navigator.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/grid/app_grid.h"
#include "_zv_shared/grid/app_grid_header.h"
#include "_zv_shared/grid/group_row_cells.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "_zv_shared/widgets/modal_route.h"
#include "cheque_group/cheque_group_list/cheque_group_list_controller.h"
#include "cheque_group/cheque_group_list/view/cheque_group_grid.h"
#include "factor_group/factor_group_list_controller.h"
#include "factor_group/list/factor_group_grid.h"
#include "generated/l10n.h"
#include "media_store/media_paths.h"
#include "preferences/korveltems.h"
#include "global/korvel_global.h"

using namespace korvel;

namespace {

// What the row actions handed to the page.
struct Handed {
    // Each list collects the ids handed to one row action, in click order, so a test can check
    // that exactly one call happened.
    QStringList details, edited, printed, removed;
};

// Gives midnight of today's local date shifted by the given days, in milliseconds since the epoch;
// for example, -3 is the start of the day three days ago, a date already passed.
qint64 fromToday(int days) { return QDate::currentDate().addDays(days).startOfDay().toMSecsSinceEpoch(); }

// ChequeKind gives the typed suite the cheque grid's controller and grid types plus thin wrappers
// over the calls each test needs.
struct ChequeKind {
    using Controller = ChequeGroupListController;
    using Grid = ChequeGroupGrid;
    template <typename T, typename Edit>
    static void add(T &t, const QString &id, int raasDays, Edit edit)
    {
        // The title is the id in upper case, for example "plain" becomes "PLAIN"; the edit
        // callback lets a caller set a description, media or colour on the group.
        t.addChequeGroup(id, id.toUpper(), [&](CheckGroupsEntityCompanion &g) { edit(g); });
        // Each group gets one cheque of 1500 dated raasDays from today, with the id of the group
        // followed by "1".
        t.addCheque(id, id + "1", 1500, fromToday(raasDays));
    }
    static Grid *make(Controller *c, Handed &h)
    {
        // The callbacks capture h by reference, so the Handed they write to must outlive the grid;
        // the fixture deletes the grid in TearDown while handed is still a member.
        ChequeGroupRowActions a;
        a.details = [&h](const QString &id) { h.details << id; };
        a.edit = [&h](const QString &id) { h.edited << id; };
        a.print = [&h](const QString &id) { h.printed << id; };
        a.remove = [&h](const QString &id) { h.removed << id; };
        return new Grid(c, a);
    }
    static void load(Controller *c) { c->getAllGroups(); }
    // Sorts by the price sum in the given direction; the header test passes false and expects the
    // descending icon.
    static void sortBySum(Controller *c, bool ascending) { c->getChequeGroupGrid(GridChequeGroupSortType::priceSum, ascending); }
    // Reloads with the default arguments, which the header test expects to clear the sort mark.
    static void reloadUnsorted(Controller *c) { c->getChequeGroupGrid(); }
    // Dereferences the looked-up group, so the id must exist.
    static bool isSelected(Controller *c, const QString &id) { return c->groupById(id)->isSelected; }
    static void togglePin(Controller *c, const QString &id) { c->togglePin(id); }
    // Empties the stored pinned list so a pin made in one test doesn't carry into the next.
    static void clearPins() { Korveltems().setPinnedChequeGroups({}); }
    static QString uuidAt(Grid *g, int row) { return g->uuidAt(row); }
};

// FactorKind meets the same contract for invoices; its grid takes the four callbacks as
// constructor arguments in the order details, edit, print, remove.
struct FactorKind {
    using Controller = FactorGroupListController;
    using Grid = FactorGroupGrid;
    template <typename T, typename Edit>
    static void add(T &t, const QString &id, int raasDays, Edit edit)
    {
        t.addInvoiceGroup(id, id.toUpper(), [&](InvoiceGroupsEntityCompanion &g) { edit(g); });
        t.addInvoice(id, id + "1", 1500, fromToday(raasDays));
    }
    static Grid *make(Controller *c, Handed &h)
    {
        return new Grid(
            c, [&h](const QString &id) { h.details << id; }, [&h](const QString &id) { h.edited << id; },
            [&h](const QString &id) { h.printed << id; }, [&h](const QString &id) { h.removed << id; });
    }
    static void load(Controller *c) { c->getAllGroups(); }
    static void sortBySum(Controller *c, bool ascending) { c->getFactorGroupGrid(FactorGroupGridSortType::priceSum, ascending); }
    static void reloadUnsorted(Controller *c) { c->getFactorGroupGrid(); }
    static bool isSelected(Controller *c, const QString &id) { return c->groupById(id)->isSelected; }
    static void togglePin(Controller *c, const QString &id) { c->togglePin(id); }
    static void clearPins() { Korveltems().setPinnedFactorGroups({}); }
    static QString uuidAt(Grid *g, int row)
    {
        // The invoice grid has no uuidAt, so the id is read from the row's userData; a missing row
        // gives an empty string.
        const AppGridRow *r = g->grid()->row(row);
        return r ? r->userData.toString() : QString();
    }
};

// The using-declarations make the fixture's add helpers public, because the static Kind::add calls
// them through a reference to the test.
template <typename Kind>
class GroupGridRowsTest : public test::GroupDaoTest {
public:
    using GroupDaoTest::addCheque;
    using GroupDaoTest::addChequeGroup;
    using GroupDaoTest::addInvoice;
    using GroupDaoTest::addInvoiceGroup;

protected:
    using Controller = typename Kind::Controller;
    using Grid = typename Kind::Grid;

    void SetUp() override
    {
        GroupDaoTest::SetUp();
        KitAssets::setRoot(QStringLiteral(KORVEL_SOURCE_DIR));
        // An English interface throughout: its words and its digits.
        KorvelGlobal::instance()->setAppLocale(QStringLiteral("en"));
        S::load(QStringLiteral("en"));
        QApplication::setLayoutDirection(Qt::LeftToRight);
        // Pins are cleared before the test as well, in case some are already stored.
        Kind::clearPins();
        // The grid runs with no root navigator set.
        AppNavigator::setRoot(nullptr);
    }
    void TearDown() override
    {
        // Closes any modal route a test left open before the grid and window are torn down.
        for (ModalRoute *r : ModalRoute::openRoutes(&window))
            r->close();
        QApplication::processEvents();
        // The grid is deleted before the controller it was built on.
        delete grid;
        delete controller;
        Kind::clearPins();
        GroupDaoTest::TearDown();
    }

    // The groups of the suite: "plain" (raas 3 days ago), "note" (a description, raas today),
    // "photo" (an image on disk, raas in 5 days) and "both" (image and description, a colour label).
    void addGroups()
    {
        // addMedia stores ".../images/m1.jpg", which resolves under the media root.
        const QString dir = MediaPaths::mediaRoot() + "/images";
        // mkpath creates the images folder along with any missing parents.
        QDir().mkpath(dir);
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // The image is written to disk before addMedia records it.
        ASSERT_TRUE(image.save(dir + "/m1.jpg"));
        addMedia("m1");
        // The raas offsets -3, 0 and 5 give one date already passed, one today and two in the
        // future.
        Kind::add(*this, "plain", -3, [](auto &) {});
        Kind::add(*this, "note", 0, [](auto &g) { g.description = QString("Paid in two parts"); });
        Kind::add(*this, "photo", 5, [](auto &g) { g.mediaId = std::optional<QString>(QString("m1")); });
        Kind::add(*this, "both", 5, [](auto &g) {
            g.mediaId = std::optional<QString>(QString("m1"));
            g.description = QString("Shop receipts");
            g.colorId = ColorTagType::green;
            g.colorLabel = std::optional<QString>(QString("Retail"));
        });
    }
    void open()
    {
        // The controller is created first because the grid is built on it.
        controller = new Controller();
        grid = Kind::make(controller, handed);
        grid->setParent(&window);
        // The window gets a fixed size so the cell layout is the same on every run.
        window.resize(1250, 600);
        grid->resize(window.size());
        window.show();
        // Groups are loaded after the window is shown; processEvents lets the grid fill and lay
        // out before the tests ask for rectangles.
        Kind::load(controller);
        QApplication::processEvents();
    }
    // A linear scan over the shown rows by id; returns -1 when the id isn't shown.
    int rowOf(const QString &id) const
    {
        for (int i = 0; i < grid->grid()->rowCount(); ++i)
            if (Kind::uuidAt(grid, i) == id)
                return i;
        return -1;
    }
    QRect part(const QString &id, const QString &field, const QString &name) const
    {
        // The part's rectangle inside the cell; the tests read an empty rectangle as the part not
        // being drawn in that row.
        return grid->grid()->cellPartRect(rowOf(id), field, name);
    }
    // A left click where the user sees the part.
    void click(const QString &id, const QString &field, const QString &name)
    {
        // An empty part name clicks the middle of the whole cell.
        const QRect r = name.isEmpty() ? grid->grid()->cellRect(rowOf(id), field) : part(id, field, name);
        // The assert stops the test before clicking an empty rectangle and reports which id, field
        // and part were not found.
        ASSERT_FALSE(r.isEmpty()) << id.toStdString() << " " << field.toStdString() << " " << name.toStdString();
        // The click goes to the viewport of the view that shows the field, in that viewport's
        // coordinates.
        QTest::mouseClick(grid->grid()->viewOf(field)->viewport(), Qt::LeftButton, {}, r.center());
        QApplication::processEvents();
    }
    ModalRoute *openRoute() const
    {
        // Events are processed first so a route opened by the last click is listed; the last
        // listed route is returned, or null when none is open.
        QApplication::processEvents();
        const auto routes = ModalRoute::openRoutes(&window);
        return routes.isEmpty() ? nullptr : routes.last();
    }
    void closeRoutes()
    {
        for (ModalRoute *r : ModalRoute::openRoutes(&window))
            r->close();
        QApplication::processEvents();
    }

    // The window is the grid's parent and the widget whose modal routes are searched.
    QWidget window;
    Controller *controller = nullptr;
    Grid *grid = nullptr;
    Handed handed;
};

using Kinds = ::testing::Types<ChequeKind, FactorKind>;
TYPED_TEST_SUITE(GroupGridRowsTest, Kinds);

} // namespace

TYPED_TEST(GroupGridRowsTest, SelectionBoxTicksTheRowAndOpensNoSheet)
{
    this->addGroups();
    this->open();
    // Clicks the selection box drawn in the number cell.
    this->click("note", "number", GroupRowCells::check);
    EXPECT_TRUE(TypeParam::isSelected(this->controller, "note"));
    EXPECT_TRUE(this->handed.details.isEmpty());
    // Ticking a row opens no modal route.
    EXPECT_FALSE(this->openRoute());
    // The box is drawn ticked, and a second click clears it.
    const AppGridRow *row = this->grid->grid()->row(this->rowOf("note"));
    ASSERT_TRUE(row);
    // The row model's number cell carries the checked flag that the box is drawn from.
    EXPECT_TRUE(row->cells.value("number").checked);
    this->click("note", "number", GroupRowCells::check);
    EXPECT_FALSE(TypeParam::isSelected(this->controller, "note"));
    EXPECT_TRUE(this->handed.details.isEmpty());
}

TYPED_TEST(GroupGridRowsTest, TitleQuickViewsShowOnlyForAnImageOrDescriptionAndOpenThem)
{
    this->addGroups();
    this->open();
    // Each case says which quick-view icons the title cell should draw for a group made by
    // addGroups.
    struct Case {
        const char *id;
        bool paperclip, description;
    };
    for (const Case c : {Case{"plain", false, false}, Case{"note", false, true}, Case{"photo", true, false},
                         Case{"both", true, true}}) {
        // A non-empty part rectangle means the icon is drawn.
        EXPECT_EQ(!this->part(c.id, "title", GroupRowCells::paperclip).isEmpty(), c.paperclip) << c.id;
        EXPECT_EQ(!this->part(c.id, "title", GroupRowCells::description).isEmpty(), c.description) << c.id;
    }
    // The two icons sit side by side under the name, apart.
    const QRect clip = this->part("both", "title", GroupRowCells::paperclip);
    const QRect note = this->part("both", "title", GroupRowCells::description);
    EXPECT_FALSE(clip.intersects(note));
    // The two icons share a vertical centre and do not overlap.
    EXPECT_EQ(clip.center().y(), note.center().y());

    this->click("both", "title", GroupRowCells::description);
    ModalRoute *dialog = this->openRoute();
    ASSERT_TRUE(dialog);
    auto *text = dialog->findChild<AppText *>("description");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), QString("Shop receipts"));
    // The dialog title is "Description" because SetUp loaded the English strings.
    EXPECT_EQ(dialog->findChild<AppText *>("title")->text(), QString("Description"));
    this->closeRoutes();

    this->click("photo", "title", GroupRowCells::paperclip);
    dialog = this->openRoute();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->findChild<QWidget *>("mediaPreview"));
    this->closeRoutes();
    EXPECT_TRUE(this->handed.details.isEmpty()) << "an icon opens its view, not the details";

    // The rest of the title cell opens the group's details.
    this->click("plain", "title", QString());
    // The plain group draws no icons, so the middle of its title cell reaches the details action.
    EXPECT_EQ(this->handed.details, QStringList({"plain"}));
}

TYPED_TEST(GroupGridRowsTest, ActionIconsEditPrintDeleteAndOpenTheMenu)
{
    this->addGroups();
    this->open();
    // Each action is clicked on a different row, so each list should hold exactly one id.
    this->click("note", "actions", GroupRowCells::edit);
    this->click("photo", "actions", GroupRowCells::print);
    this->click("plain", "actions", GroupRowCells::remove);
    EXPECT_EQ(this->handed.edited, QStringList({"note"}));
    EXPECT_EQ(this->handed.printed, QStringList({"photo"}));
    EXPECT_EQ(this->handed.removed, QStringList({"plain"}));
    EXPECT_TRUE(this->handed.details.isEmpty());

    // The button under the pointer wears the hover ring; moving off clears it.
    QWidget *actionsViewport = this->grid->grid()->viewOf("actions")->viewport();
    const QRect menuRect = this->part("note", "actions", GroupRowCells::menu);
    QTest::mouseMove(actionsViewport, menuRect.center());
    EXPECT_EQ(this->grid->grid()->hoveredPart(), GroupRowCells::menu);
    // The grab is in device pixels, so logical points are scaled by the device pixel ratio before
    // sampling.
    const QImage ringed = actionsViewport->grab().toImage();
    const qreal dpr = ringed.devicePixelRatio();
    // The ring's top edge, wherever antialiasing puts its strongest pixel.
    QColor ring = Qt::white;
    // Samples 11 to 15 logical pixels above the button's centre and keeps the pixel with the
    // largest green-minus-red; it starts from white, where that difference is zero.
    for (int dy = -15; dy <= -11; ++dy) {
        const QColor c = ringed.pixelColor(QPoint(int(menuRect.center().x() * dpr), int((menuRect.center().y() + dy) * dpr)));
        if (c.green() - c.red() > ring.green() - ring.red())
            ring = c;
    }
    EXPECT_GT(ring.green(), ring.red() + 30) << "the ring in the accent colour: " << ring.name().toStdString();
    // Moves to 2 pixels inside the cell's bottom-right corner, off every button.
    QTest::mouseMove(actionsViewport, this->grid->grid()->cellRect(this->rowOf("note"), "actions").bottomRight() - QPoint(2, 2));
    EXPECT_TRUE(this->grid->grid()->hoveredPart().isEmpty());

    // The menu button comes first in reading order and opens pin, copy and share.
    const QRect menu = this->part("both", "actions", GroupRowCells::menu);
    const QRect edit = this->part("both", "actions", GroupRowCells::edit);
    // In left-to-right layout, reading order puts the menu button to the left of edit.
    EXPECT_LT(menu.center().x(), edit.center().x());
    this->click("both", "actions", GroupRowCells::menu);
    QMenu *opened = nullptr;
    // Finds the grid's visible QMenu; if several were visible, the last one found would be kept.
    for (QMenu *m : this->grid->template findChildren<QMenu *>())
        if (m->isVisible())
            opened = m;
    ASSERT_TRUE(opened);
    // Three entries, each expected to have an icon.
    EXPECT_EQ(opened->actions().size(), 3);
    for (QAction *a : opened->actions())
        EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
    opened->close();
}

TYPED_TEST(GroupGridRowsTest, RaasBoxIsRedOncePassedAndGreenOtherwise)
{
    this->addGroups();
    this->open();
    QTableView *view = this->grid->grid()->viewOf("raas");
    const QImage shot = view->viewport()->grab().toImage();
    const qreal dpr = shot.devicePixelRatio();
    // The box's tint, sampled inside it just past its corner.
    auto tintOf = [&](const QString &id) {
        const QRect cell = this->grid->grid()->cellRect(this->rowOf(id), "raas");
        // Samples 10 logical pixels in from the cell's left edge at its vertical middle, scaled by
        // the device pixel ratio.
        return shot.pixelColor(QPoint(int((cell.left() + 10) * dpr), int(cell.center().y() * dpr)));
    };
    const QColor passed = tintOf("plain");
    const QColor today = tintOf("note");
    // "plain" is dated three days ago and must lean red by more than 8; "note", dated today, must
    // lean green, so today does not count as passed.
    EXPECT_GT(passed.red(), passed.green() + 8) << passed.name().toStdString();
    EXPECT_GT(today.green(), today.red() + 8) << today.name().toStdString();
    const AppGridRow *row = this->grid->grid()->row(this->rowOf("plain"));
    EXPECT_EQ(row->cells.value("raas").iconName, QString("History"));
    // For a date three days back, the English tooltip reads "3 Previous Day".
    EXPECT_EQ(row->cells.value("raas").toolTip, QString("3 Previous Day"));
    EXPECT_EQ(row->cells.value("sum").iconName, QString("Sum"));
}

TYPED_TEST(GroupGridRowsTest, PinnedRowCarriesThePinMark)
{
    this->addGroups();
    this->open();
    TypeParam::togglePin(this->controller, "photo");
    QApplication::processEvents();
    // Pinning moves the group to the first row.
    ASSERT_EQ(this->rowOf("photo"), 0);
    const QRect pin = this->part("photo", "number", GroupRowCells::pinMark);
    EXPECT_FALSE(pin.isEmpty());
    // The whole pin mark lies inside the number cell of row 0.
    EXPECT_TRUE(this->grid->grid()->cellRect(0, "number").contains(pin)) << "the mark is in sight";
    for (const char *id : {"plain", "note", "both"})
        EXPECT_TRUE(this->part(id, "number", GroupRowCells::pinMark).isEmpty()) << id;
    // A second toggle unpins the group and the mark goes.
    TypeParam::togglePin(this->controller, "photo");
    QApplication::processEvents();
    EXPECT_TRUE(this->part("photo", "number", GroupRowCells::pinMark).isEmpty());
}

TYPED_TEST(GroupGridRowsTest, HeaderShowsTheSortedColumnAndItsDirection)
{
    this->addGroups();
    this->open();
    AppGrid *g = this->grid->grid();
    EXPECT_TRUE(g->sortIndicatorField().isEmpty()) << "the default order is no column's";

    // Passing false sorts descending, shown by the SortDescending icon on the sum header.
    TypeParam::sortBySum(this->controller, false);
    EXPECT_EQ(g->sortIndicatorField(), QString("sum"));
    EXPECT_TRUE(g->headerCell("sum")->isSortIndicated());
    EXPECT_EQ(g->headerCell("sum")->sortIconName(), QString("SortDescending"));
    EXPECT_FALSE(g->headerCell("title")->isSortIndicated());

    // The header's own toggle moves the mark to its column.
    QTest::mouseClick(g->headerCell("title")->sortButton(), Qt::LeftButton);
    // Clicking the title header's sort button moves the mark to that column and clears it from
    // sum.
    QApplication::processEvents();
    EXPECT_EQ(g->sortIndicatorField(), QString("title"));
    EXPECT_FALSE(g->headerCell("sum")->isSortIndicated());

    // A reload in the default order clears it.
    TypeParam::reloadUnsorted(this->controller);
    // After the default-order reload, no header is marked.
    EXPECT_TRUE(g->sortIndicatorField().isEmpty());
    EXPECT_FALSE(g->headerCell("title")->isSortIndicated());
}
