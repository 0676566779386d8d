// Renders every control of the kit in the light and dark looks, in Persian and English, to
// <build>/gallery/*.png, so their alignment, reading order and contrast can be looked at, and
// checks on each picture what a user reads there: the texts are on show, none is cut, and the
// rows run in the reading direction of the language.
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "_zv_shared/themes/theme_binding.h"
#include "_zv_shared/widgets/api_status_widget.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_indicator.h"
#include "_zv_shared/widgets/app_switch.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "_zv_shared/widgets/border_widget.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "_zv_shared/widgets/list_empty_widget.h"
#include "_zv_shared/widgets/list_report_widget.h"
#include "_zv_shared/widgets/loading_controller.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/submit_cancel_buttons.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "kit_fixture.h"
#include "support/timer_waits.h"
#include "support/visible_text.h"

using namespace korvel;
using korvel::test::KitTest;
using korvel::test::centreXIn;
using korvel::test::cutTexts;
using korvel::test::missingTexts;

namespace {

// One look of the gallery: the language code and light or dark.
struct Look {
    const char *lang;
    bool light;
};

// The gallery folder beside the build's binary folder, created if missing; mkpath does nothing
// when it already exists.
QString galleryDir()
{
    const QString dir = QDir(QStringLiteral(KORVEL_BIN_DIR "/..")).absoluteFilePath(QStringLiteral("gallery"));
    QDir().mkpath(dir);
    return dir;
}

// Picks the Persian text when the look's language is "fa" and the English one otherwise; both are
// read as UTF-8.
QString tr(const Look &l, const char *fa, const char *en)
{
    return QString::fromUtf8(QLatin1String(l.lang) == QLatin1String("fa") ? fa : en);
}

// Wraps a body layout under a small caption in the theme's tertiary text colour, with no margins
// and 8 pixels between caption and body.
QWidget *section(const QString &title, QLayout *body)
{
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    col->addWidget(AppText::labelSmall(title, {.style = appTheme().textStyle(AppTextEnum::labelSmall).withColor(appTheme().colors().textTertiaryColor)}));
    col->addLayout(body);
    return w;
}

class GalleryTest : public KitTest, public ::testing::WithParamInterface<Look> {
protected:
    QString name(const char *what) const
    {
        // Files are named <what>_<lang>_<light|dark>.png, for example controls_fa_light.png.
        return galleryDir() + QStringLiteral("/%1_%2_%3.png").arg(QLatin1String(what), QLatin1String(GetParam().lang),
                                                                 GetParam().light ? QStringLiteral("light") : QStringLiteral("dark"));
    }
    void save(QWidget *w, const char *what)
    {
        ASSERT_TRUE(korvel::test::flushQueued()); // pending layouts and deferred deletions
        const QString file = name(what);
        // Saves the window's grab; on failure the message names the file.
        ASSERT_TRUE(w->grab().save(file)) << file.toStdString();
        // The saved file must be larger than 1000 bytes.
        EXPECT_GT(QFileInfo(file).size(), 1000);
    }
    // The picture's texts: all of `expected` on show under root, none cut but those in mayCut.
    static void expectReadable(const QWidget *root, const QStringList &expected, const QSet<const QWidget *> &mayCut = {})
    {
        // The missing texts are joined into one string and compared to empty, so a failure lists
        // every missing text along with everything that is on show.
        EXPECT_EQ(missingTexts(root, expected).join(" | ").toStdString(), "")
            << "on show: " << korvel::test::shownTexts(root).join(" | ").toStdString();
        EXPECT_EQ(cutTexts(root, mayCut).join("\n").toStdString(), "");
    }
    // a sits before b along the reading direction: to its right in Persian.
    static void expectBefore(const QWidget *a, const QWidget *b, const QWidget *root, bool rtl, const char *what)
    {
        // Compares centre x positions within root: in right-to-left, a must lie further right than
        // b.
        EXPECT_EQ(centreXIn(a, root) > centreXIn(b, root), rtl) << what;
    }
};

TEST_P(GalleryTest, ControlsPage)
{
    const Look l = GetParam();
    setLanguage(QString::fromLatin1(l.lang));
    setLook(l.light);
    // canPop is set so the app bars are drawn with their back button.
    canPop = true;

    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    // The grid gets only a 16-pixel bottom margin; the sections get their own 16-pixel side
    // margins further down.
    grid->setContentsMargins(0, 0, 0, 16);
    grid->setHorizontalSpacing(32);
    grid->setVerticalSpacing(20);

    // App bar across the top.
    const bool rtl = QLatin1String(l.lang) == QLatin1String("fa");
    auto *action = new SvgIconButton(QStringLiteral("Settings"), [] {}, {.padding = QMargins(8, 8, 8, 8)});
    // Both action icons get 8 pixels of padding on every side; the bell carries a badge of 7.
    auto *bell = new SvgIconButton(QStringLiteral("Bell"), [] {}, {.padding = QMargins(8, 8, 8, 8), .badgeCount = 7});
    auto *count = new AppText(tr(l, "۱۲ گروه", "12 groups"), {.type = AppTextEnum::bodySmall});
    auto *appBar = new CustomAppBar({.title = tr(l, "گروه‌های چک", "Cheque groups"), .titleActions = {count},
                                     .actions = {bell, action}});
    grid->addWidget(appBar, 0, 0, 1, 2);
    // A second bar, already in search mode with text typed.
    auto *searching = new CustomAppBar({.isSearching = true, .searchText = tr(l, "سپهر", "Sepehr"),
                                        .searchHint = S::current().search()});
    grid->addWidget(searching, 1, 0, 1, 2);

    // Texts.
    auto *texts = new QVBoxLayout;
    texts->addWidget(AppText::titleLarge(tr(l, "عنوان بزرگ", "Title large"), {.textAlign = Qt::AlignLeading}));
    texts->addWidget(AppText::titleMedium(tr(l, "عنوان متوسط", "Title medium")));
    texts->addWidget(AppText::titleSmall(tr(l, "عنوان کوچک", "Title small")));
    texts->addWidget(AppText::bodyMedium(tr(l, "متن میانه برای توضیحات", "Body medium for descriptions")));
    texts->addWidget(AppText::bodySmall(tr(l, "متن کوچک", "Body small")));
    // Currency text: the suffix is appended in the look's language.
    texts->addWidget(new AppText(QStringLiteral("1,250,000"), {.type = AppTextEnum::titleSmall, .isCurrency = true}));
    auto *longText = new AppText(tr(l, "این یک متن بسیار طولانی است که باید در دو خط بریده شود و با سه نقطه پایان یابد تا جا شود",
                                    "This is a very long text that has to be cut after two lines and end with an ellipsis to fit"),
                                 {.type = AppTextEnum::bodyMedium, .overflow = TextOverflow::ellipsis, .maxLines = 2});
    // Fixed at 260 wide, so the long text has to wrap and is cut after two lines.
    longText->setFixedWidth(260);
    texts->addWidget(longText);
    grid->addWidget(section(tr(l, "متن‌ها", "Texts"), texts), 2, 0);

    // Buttons.
    auto *buttons = new QVBoxLayout;
    auto *row1 = new QHBoxLayout;
    auto *acceptButton = AppButton::filled([] {}, S::current().accept());
    auto *moreButton = AppButton::flat([] {}, tr(l, "بیشتر", "More"));
    row1->addWidget(acceptButton);
    row1->addWidget(AppButton::outlined([] {}, S::current().cancel(),
                                        {.startIcon = new SvgIcon(QStringLiteral("Printer"), 18)}));
    row1->addWidget(moreButton);
    buttons->addLayout(row1);
    auto *row2 = new QHBoxLayout;
    // No action: the disabled look.
    row2->addWidget(new AppButton({}, tr(l, "غیرفعال", "Disabled")));
    // showLoading: the spinner in place of the label.
    row2->addWidget(new AppButton([] {}, tr(l, "ذخیره", "Save"), {.showLoading = true}));
    row2->addWidget(new AppButton([] {}, tr(l, "ذخیره", "Save"),
                                  {.startIcon = new SvgIcon(QStringLiteral("CheckSquare"), 18, Qt::white),
                                   .hotKeyId = QStringLiteral("save_cheques")}));
    buttons->addLayout(row2);
    grid->addWidget(section(tr(l, "دکمه‌ها", "Buttons"), buttons), 2, 1);

    // Fields.
    auto *fields = new QVBoxLayout;
    fields->addWidget(new AppTextField({.hintText = tr(l, "نام گروه", "Group name")}));
    // maxLength gives this field a counter in its message line.
    auto *filled = new AppTextField({.labelText = tr(l, "توضیحات", "Description"), .maxLength = 40,
                                     .initialValue = tr(l, "چک‌های فروردین", "April cheques")});
    fields->addWidget(filled);
    auto *invalid = new AppTextField({.hintText = tr(l, "مبلغ", "Amount"),
                                      .validator = [](const QString &) { return std::optional<QString>(QStringLiteral("این فیلد اجباری است")); }});
    invalid->validate();
    fields->addWidget(invalid);
    grid->addWidget(section(tr(l, "فیلدها", "Fields"), fields), 3, 0);

    // Icons, switches, box.
    auto *misc = new QVBoxLayout;
    auto *icons = new QHBoxLayout;
    for (const char *icon : {"Search", "card-edit", "receipt", "Bell", "Calendar", "Calculator", "Trash", "Edit", "Copy"})
        icons->addWidget(new SvgIcon(QString::fromLatin1(icon), 22));
    icons->addWidget(new SvgIconButton(QStringLiteral("Profile2User"), [] {},
                                       {.padding = QMargins(12, 10, 12, 4), .label = tr(l, "اعضا", "Members"), .badgeCount = 120}));
    icons->addStretch(1);
    misc->addLayout(icons);
    auto *switches = new QVBoxLayout;
    switches->addWidget(new AppSwitch(tr(l, "پشتیبان‌گیری خودکار", "Automatic backup"), true, [](bool) {},
                                      QStringLiteral("Settings")));
    // The second switch has a subtitle, so its row aligns to the top.
    switches->addWidget(new AppSwitch(tr(l, "قفل برنامه", "App lock"), false, [](bool) {}, QStringLiteral("LockKeyhole"),
                                      tr(l, "با رمز چهار رقمی", "With a four-digit PIN")));
    auto *switchesBox = new QWidget;
    switchesBox->setLayout(switches);
    misc->addWidget(new BorderWidget(switchesBox));
    grid->addWidget(section(tr(l, "آیکن‌ها و کلیدها", "Icons and switches"), misc), 3, 1);

    // Bars, placeholders and status views.
    auto *bars = new QVBoxLayout;
    bars->addWidget(new SubmitCancelButtons(tr(l, "ثبت", "Submit"), [] {}));
    bars->addWidget(new SubmitCancelButtonsCompat(tr(l, "ثبت", "Submit"), [] {}));
    grid->addWidget(section(tr(l, "نوار دکمه‌ها", "Button bars"), bars), 4, 0);

    auto *states = new QHBoxLayout;
    // The status values are static and shared by all four looks; each run sets them again before
    // building its widgets.
    static RxValue<ApiStatus<int>> loading;
    loading.set(ApiStatus<int>::loading());
    static RxValue<ApiStatus<int>> failed;
    failed.set(ApiStatus<int>::failure());
    // The loading status view, followed by a failure view with a retry callback, a bare retry view
    // and a spinner.
    states->addWidget(new ApiStatusWidget<int>(loading, [](const int &) { return new QWidget; }));
    states->addWidget(new ApiStatusWidget<int>(failed, [](const int &) { return new QWidget; }, [] {}));
    states->addWidget(new RetryWidget([] {}));
    states->addWidget(new AppIndicator);
    grid->addWidget(section(tr(l, "وضعیت‌ها", "States"), states), 4, 1);

    auto *empties = new QHBoxLayout;
    auto *empty = new ListEmptyWidget(QStringLiteral("card-edit"), S::current().noChequeGroupFound());
    empty->setFixedHeight(200);
    empty->setMinimumWidth(400);
    empties->addWidget(empty, 1);
    auto *notFound = new NotFoundWidget(tr(l, "سپهر", "Sepehr"));
    notFound->setFixedHeight(230);
    notFound->setMinimumWidth(400);
    empties->addWidget(notFound, 1);
    grid->addWidget(section(tr(l, "جای خالی", "Placeholders"), empties), 5, 0, 1, 2);
    // Rows 2 to 5 of column 0 get 16-pixel side margins; row 5 spans both columns, so column 1 is
    // set only for rows 2 to 4.
    for (int r = 2; r < 6; ++r)
        grid->itemAtPosition(r, 0)->widget()->setContentsMargins(16, 0, 16, 0);
    grid->itemAtPosition(2, 1)->widget()->setContentsMargins(16, 0, 16, 0);
    grid->itemAtPosition(3, 1)->widget()->setContentsMargins(16, 0, 16, 0);
    grid->itemAtPosition(4, 1)->widget()->setContentsMargins(16, 0, 16, 0);

    QWidget *window = host(page, {1100, 1400});
    save(window, "controls");
    // The fields' message line (error, counter) is 18 high with 4 above the text: one pixel less
    // than the small text's line box, which trims only the bottom pixel of its descent. Those
    // texts are let through here; the line's height belongs to the field.
    QSet<const QWidget *> messageLines;
    // Collects the texts inside the message lines of the two fields, to pass them as mayCut.
    for (AppTextField *field : {filled, invalid})
        for (AppText *text : field->findChild<QWidget *>(QStringLiteral("errorLine"))->findChildren<AppText *>())
            messageLines.insert(text);
    expectReadable(window,
                   {tr(l, "گروه‌های چک", "Cheque groups"), tr(l, "۱۲ گروه", "12 groups"), tr(l, "عنوان بزرگ", "Title large"),
                    tr(l, "متن میانه برای توضیحات", "Body medium for descriptions"), QStringLiteral("1,250,000"), currency,
                    S::current().accept(), S::current().cancel(), tr(l, "بیشتر", "More"), tr(l, "غیرفعال", "Disabled"),
                    tr(l, "نام گروه", "Group name"), tr(l, "توضیحات", "Description"),
                    tr(l, "چک‌های فروردین", "April cheques"), QStringLiteral("این فیلد اجباری است"),
                    tr(l, "اعضا", "Members"), tr(l, "پشتیبان‌گیری خودکار", "Automatic backup"),
                    tr(l, "با رمز چهار رقمی", "With a four-digit PIN"), tr(l, "ثبت", "Submit"),
                    S::current().noChequeGroupFound(), tr(l, "سپهر", "Sepehr")},
                   messageLines);
    EXPECT_EQ(longText->lineCount(), 2) << "the long text wraps onto its two lines";
    // Three reading-order checks: the title before the bell in the bar, the first button before
    // the last in a row, and column 0 before column 1.
    expectBefore(appBar->titleText(), bell, window, rtl, "the title starts the app bar");
    expectBefore(acceptButton, moreButton, window, rtl, "a row of buttons follows the reading direction");
    expectBefore(grid->itemAtPosition(2, 0)->widget(), grid->itemAtPosition(2, 1)->widget(), window, rtl,
                 "the first column is at the start side");

    // A dialog over the page, then a sheet on a narrow window, then the loading layers.
    ModalRoute *dialog = openBottomSheetOrDialog(window, [&](QWidget *) {
        // The builder captures l by reference and runs while the test body is still running.
        auto *w = new QWidget;
        auto *c = new QVBoxLayout(w);
        c->setContentsMargins(0, 0, 0, 0);
        auto *inner = new QVBoxLayout;
        inner->setContentsMargins(16, 0, 16, 16);
        inner->addWidget(AppText::titleLarge(tr(l, "حذف گروه", "Delete group")));
        inner->addWidget(AppText::bodyMedium(tr(l, "آیا از حذف این گروه مطمئن هستید؟", "Are you sure you want to delete this group?"),
                                            {.textAlign = Qt::AlignHCenter}));
        c->addLayout(inner);
        // The submit colour is the theme's error colour, for a delete.
        c->addWidget(new SubmitCancelButtons(S::current().accept(), [] {}, {.submitColor = appTheme().colors().errorColor}));
        return w;
    });
    save(window, "dialog");
    // Only the dialog's content is checked, so page texts under it do not count.
    expectReadable(dialog->content(), {tr(l, "حذف گروه", "Delete group"),
                                       tr(l, "آیا از حذف این گروه مطمئن هستید؟", "Are you sure you want to delete this group?"),
                                       S::current().accept()});
    dialog->close();
    ModalRoute *report = openAppDialog(
        new ListReportWidget(ListReportModel{QStringLiteral("150000"), QStringLiteral("2500000"),
                                             QDateTime(QDate(2025, 6, 21), QTime(0, 0)),
                                             QDateTime(QDate(2025, 3, 21), QTime(0, 0))},
                             S::current().chequesReport()),
        window, true, 450);
    save(window, "list_report");
    expectReadable(report->content(), {S::current().chequesReport()});
    report->close();
    // A second page in its own window gives the narrow case its own picture.
    auto *narrowPage = new QWidget;
    auto *np = new QVBoxLayout(narrowPage);
    np->addWidget(new CustomAppBar({.title = tr(l, "فاکتورها", "Invoices")}));
    np->addWidget(new ListEmptyWidget(QStringLiteral("receipt"), S::current().noFactorGroup()), 1);
    QWidget *narrow = host(narrowPage, {600, 800});
    ModalRoute *sheet = openBottomSheetOrDialog(narrow, [&](QWidget *) {
        auto *w = new QWidget;
        auto *c = new QVBoxLayout(w);
        c->setContentsMargins(0, 8, 0, 0);
        auto *inner = new QVBoxLayout;
        inner->setContentsMargins(16, 0, 16, 8);
        inner->addWidget(AppText::titleLarge(tr(l, "مرتب‌سازی", "Sort")));
        inner->addWidget(new AppTextField({.hintText = S::current().search()}));
        inner->addWidget(new AppSwitch(tr(l, "سنجاق‌شده‌ها اول", "Pinned first"), true, [](bool) {}));
        c->addLayout(inner);
        c->addWidget(new SubmitCancelButtons(tr(l, "اعمال", "Apply"), [] {}));
        return w;
    });
    save(narrow, "sheet");
    expectReadable(sheet->content(), {tr(l, "مرتب‌سازی", "Sort"), tr(l, "سنجاق‌شده‌ها اول", "Pinned first"),
                                      tr(l, "اعمال", "Apply"), S::current().search()});
    sheet->close();
    // The narrow window is deleted on its own, since it is a separate host window.
    delete narrow;
    // The loading layer is a child of the window; the controller's show puts the text on it.
    auto *loadingLayer = new LoadingWidget(window);
    LoadingController::instance().show(S::current().nowLoading());
    save(window, "loading");
    expectReadable(loadingLayer, {S::current().nowLoading()});
    // Hidden and deleted before the overlay, so the two pictures do not mix.
    LoadingController::instance().hide();
    delete loadingLayer;
    // The overlay is built with an empty text.
    auto *overlay = new OverlayLoadingWidget(QString(), 40, window);
    overlay->show();
    save(window, "overlay");
    // A spinner without text: what shows is a veil over the whole window.
    EXPECT_EQ(overlay->geometry(), window->rect());
    delete window;
}

// Four looks, named for example fa_light or en_dark.
INSTANTIATE_TEST_SUITE_P(Looks, GalleryTest,
                         ::testing::Values(Look{"fa", true}, Look{"fa", false}, Look{"en", true}, Look{"en", false}),
                         [](const auto &info) {
                             return std::string(info.param.lang) + (info.param.light ? "_light" : "_dark");
                         });

} // namespace
