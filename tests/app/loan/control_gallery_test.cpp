// Renders the grid, the date pickers, the calculator controls, the image picker and the loan page
// in Persian and English, light and dark, into <build>/gallery, and checks on each picture what a
// user reads there: the expected texts are on show, none is cut, and each control lays itself out
// in the reading direction of its language.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "support/gallery_host.h"
#include "global/korvel_global.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/calculator_panel/calculator_qtz.h"
#include "_zv_shared/calculator_panel/korvel_calculator_field.h"
#include "_zv_shared/calculator_panel/numeric_profit_widget.h"
#include "_zv_shared/date_picker/app_date_picker.h"
#include "_zv_shared/date_picker/app_date_range_picker.h"
#include "_zv_shared/date_picker/wheel_view.h"
#include "_zv_shared/grid/app_grid.h"
#include "_zv_shared/image_picker/pick_image.h"
#include "_zv_shared/widgets/modal_route.h"
#include "generated/l10n.h"
#include "loan/loan_screen.h"
#include "support/gallery_look.h"
#include "support/timer_waits.h"
#include "support/visible_text.h"

using namespace korvel;
using test::Look;
using test::lookName;

namespace {

// Each test runs once per look (language and theme). `rtl` comes from the look, and `dir` is where
// the pictures go.
class Gallery : public ::testing::TestWithParam<Look> {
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
    std::unique_ptr<QWidget> window(QSize size)
    {
        auto w = std::make_unique<QWidget>();
        w->resize(size);
        // Paints the page background so each picture has the theme's page color behind the
        // controls.
        test::paintPageBackground(w.get());
        return w;
    }
    // Writes the picture, then checks that `expected` is on show in it and that no text is cut.
    void save(QWidget *w, const QString &what, const QStringList &expected = {})
    {
        // Pending layouts and deferred deletions run first, so the grab shows the settled widget.
        ASSERT_TRUE(test::flushQueued()); // pending layouts and deferred deletions
        const Look l = GetParam();
        // For example, the grid in English with the dark theme is written as grid_en_dark.png.
        const QString file = QString("%1/%2_%3_%4.png").arg(dir, what, l.lang, l.light ? "light" : "dark");
        const QImage shot = w->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        ASSERT_TRUE(shot.save(file)) << file.toStdString();
        // Failing checks print the texts that are on show, which helps locate a missing text.
        EXPECT_EQ(test::missingTexts(w, expected).join(" | ").toStdString(), "")
            << what.toStdString() << ": on show " << test::shownTexts(w).join(" | ").toStdString();
        EXPECT_EQ(test::cutTexts(w).join("\n").toStdString(), "") << what.toStdString();
    }
    // x of a widget's centre in window coordinates.
    static int centreX(QWidget *w) { return w->mapTo(w->window(), w->rect().center()).x(); }

    bool rtl = false;
    QString dir;
};

QList<AppGridColumnPtr> gridColumns(bool fa)
{
    // Takes `fa` by reference into the lambda, which is called only while building the list below.
    auto col = [&](const char *f, const char *faTitle, const char *enTitle, double w) {
        return std::make_shared<AppGridColumn>(f, fa ? QString::fromUtf8(faTitle) : QString(enTitle),
                                               AppGridColumnType::text, 60, w);
    };
    QList<AppGridColumnPtr> cols = {col("number", "ردیف", "No.", 70), col("title", "عنوان", "Title", 200),
                                    col("payee", "در وجه", "Payee", 140), col("count", "تعداد", "Count", 90),
                                    col("raas", "راس", "Raas", 140), col("sum", "جمع", "Sum", 160)};
    // The handlers do nothing; the gallery only renders the grid and never sorts, searches or
    // selects.
    cols[0]->onSelectAll = [](bool) {};
    cols[1]->onAscendingSortChanged = [](bool) {};
    cols[1]->onSearchChanged = [](const QString &) {};
    cols[5]->onAscendingSortChanged = [](bool) {};
    return cols;
}

} // namespace

TEST_P(Gallery, GridFollowsTheReadingDirection)
{
    auto w = window({1100, 560});
    auto *v = new QVBoxLayout(w.get());
    auto *grid = new AppGrid(w.get());
    v->addWidget(grid);
    // `rtl` stands in for the language flag here; in the four looks only Persian reads right to
    // left.
    grid->setColumns(gridColumns(rtl));
    QVector<AppGridRow> rows;
    for (int i = 0; i < 7; ++i) {
        AppGridRow r;
        r.cells.insert("number", AppGridCell::generateCell(QString::number(i + 1)));
        r.cells.insert("title", AppGridCell::generateCell(rtl ? QString::fromUtf8("گروه چک %1").arg(i + 1)
                                                              : QString("Cheque group %1").arg(i + 1)));
        r.cells.insert("payee", AppGridCell::generateCell(rtl ? QString::fromUtf8("شرکت آلفا") : "Alpha Ltd"));
        r.cells.insert("count", AppGridCell::generateCell(QString::number(i % 4 + 1)));
        r.cells.insert("raas", AppGridCell::generateCell(rtl ? "1403/05/1" : "2024/07/22"));
        r.cells.insert("sum", AppGridCell::generateCell(QString("%1,500,000").arg(i + 2)));
        // Row 1 is selected and rows 0 and 1 are pinned, so both row states appear in the picture.
        r.isSelected = std::make_shared<AppGridFlag>(i == 1);
        r.isPinned = std::make_shared<AppGridFlag>(i == 0 || i == 1);
        rows.append(r);
    }
    grid->setRows(rows);
    w->show();
    // Freezing happens after show(), so the frozen view is placed within a laid-out grid.
    grid->freezeColumn("number", AppGridFrozen::start);
    QApplication::processEvents();
    // The frozen start side sits at the start edge: the right in Persian.
    EXPECT_EQ(centreX(grid->frozenStartView()) > centreX(grid->bodyView()), rtl);
    // The scroll bar stays at the right edge in both directions.
    save(w.get(), "grid");

    auto empty = window({700, 360});
    auto *ev = new QVBoxLayout(empty.get());
    auto *emptyGrid = new AppGrid(empty.get());
    // The grid calls this factory for the placeholder when it has no rows.
    emptyGrid->emptyView = [&] {
        auto *l = new QLabel(rtl ? QString::fromUtf8("هیچ گروه چکی یافت نشد") : QString("No cheque group found"));
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    ev->addWidget(emptyGrid);
    // Only the first four columns, so the header fits the narrower 700 px window.
    emptyGrid->setColumns(gridColumns(rtl).mid(0, 4));
    emptyGrid->setRows({});
    empty->show();
    save(empty.get(), "grid_empty", {rtl ? QString::fromUtf8("هیچ گروه چکی یافت نشد") : QString("No cheque group found")});
}

TEST_P(Gallery, DatePickerSheetsAndRangeField)
{
    auto w = window({1000, 760});
    auto *v = new QVBoxLayout(w.get());
    AppDatePickerOptions o;
    o.locale = GetParam().lang;
    // A non-empty hint, while the initial date fills the field; the field's own text is the one
    // expected on show.
    o.hintText = "-";
    o.initialDate = QDateTime(QDate(2024, 8, 1), QTime(0, 0));
    auto *field = new AppDatePicker(o, w.get());
    v->addWidget(field);
    auto *range = new AppDateRangePicker({}, {}, {}, std::nullopt, w.get());
    v->addWidget(range);
    v->addStretch(1);
    w->show();
    save(w.get(), "date_fields", {field->text()});

    field->openDatePicker();
    // The sheet is created after openDatePicker returns, so the test waits up to 5 s for it.
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->sheet() != nullptr; }, 5000));
    auto *sheet = static_cast<AppDatePickerSheet *>(field->sheet());
    ASSERT_NE(sheet, nullptr);
    for (int tab : {0, 1, 2}) {
        sheet->setTab(tab);
        save(w.get(), QString("date_sheet_tab%1").arg(tab));
    }
    // Page 1 is the wheel picker, with separate day, month and year wheels.
    auto *wheels = static_cast<SelectableBasedPickerWidget *>(sheet->page(1));
    // Day, month, year along the reading direction: the day wheel at the right in Persian.
    EXPECT_EQ(centreX(wheels->dayWheel()) > centreX(wheels->yearWheel()), rtl);
    // The date sheet is closed first so the range sheet's picture shows only the range sheet.
    field->requestClose();
    QApplication::processEvents();

    range->openSheet();
    QApplication::processEvents();
    save(w.get(), "date_range_sheet");
}

TEST_P(Gallery, CalculatorControlsAndImagePicker)
{
    auto w = window({1000, 760});
    auto *v = new QVBoxLayout(w.get());
    KorvelCalculatorFieldOptions amount;
    amount.value = 1500000;
    v->addWidget(new KorvelCalculatorField(amount, w.get()));
    KorvelCalculatorFieldOptions hint;
    hint.hintText = S::current().amount();
    v->addWidget(new KorvelCalculatorField(hint, w.get()));
    // A range field with no values, hinted by the same amount text the expected list checks.
    v->addWidget(new KorvelRangeCalculatorField({}, std::nullopt, S::current().amount(), false, w.get()));
    auto *profit = new NumericProfitWidget(4.5, {}, w.get());
    v->addWidget(profit);
    v->addWidget(new PickImage(std::nullopt, {}, S::current().attachImage(), w.get()));
    v->addStretch(1);
    w->show();
    QApplication::processEvents();
    // The plus key is at the start edge.
    EXPECT_EQ(centreX(profit->plusKey()) > centreX(profit->minusKey()), rtl);
    save(w.get(), "calculator_fields", {S::current().amount(), S::current().attachImage()});

    CalculatorQtz::Options o;
    o.value = 1250;
    // showDialog returns the modal route; its content is the calculator panel itself.
    auto *route = CalculatorQtz::showDialog(w.get(), o);
    auto *panel = qobject_cast<CalculatorQtz *>(route->content());
    // Key clicks go to the panel, so the picture shows an entry under way after 1250.
    QTest::keyClick(panel, '+');
    QTest::keyClick(panel, '7');
    QTest::keyClick(panel, '5');
    // The keypad reads left to right in both languages.
    EXPECT_LT(centreX(panel->key("7")), centreX(panel->key("9")));
    save(w.get(), "calculator_panel");
    route->close();
}

TEST_P(Gallery, LoanPage)
{
    auto w = window({1000, 820});
    auto *v = new QVBoxLayout(w.get());
    v->setContentsMargins(0, 0, 0, 0);
    auto *loan = new LoanScreen(w.get());
    v->addWidget(loan);
    w->show();
    // A 100,000,000 loan at 24 over 12 months fills the page with computed figures for the
    // picture.
    loan->setAmount(100000000);
    loan->setRate(24);
    loan->setMonths(12);
    QApplication::processEvents();
    // A positive centre shows the amount field was placed inside the window.
    EXPECT_EQ(centreX(loan->amountField()) > 0, true);
    // In Persian the copy key sits left of the amount field, at the end edge.
    EXPECT_EQ(centreX(loan->copyButton(0)) < centreX(loan->amountField()), rtl) << "copy keys at the end edge";
    save(w.get(), "loan");
}

// The same four looks, listed by hand: Persian and English, each light and dark.
INSTANTIATE_TEST_SUITE_P(Looks, Gallery,
                         ::testing::Values(Look{"fa", true}, Look{"fa", false}, Look{"en", true}, Look{"en", false}),
                         lookName);
