// The print flow over a real workspace: the template list of a category, the print settings,
// and the preview in the real web view (offscreen), which prints the report to PDF, keeps
// navigation on the report server and hands exports back through "downloadFile". Also renders
// the screens and reports in Persian and English, light and dark, into <build>/gallery.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QDeadlineTimer>
#include <QStackedWidget>
#include <QTest>

#include "support/visible_text.h"
#include "global/korvel_global.h"
#include "support/gallery_host.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "app/print/print_test_fixture.h"
#include "core/workspace/workspace_test_support.h"
#include "generated/l10n.h"
#include "preferences/korvel_preference.h"
#include "preferences/korveltems.h"
#include "print/print_setting/print_main_setting_screen.h"
#include "print/template/template_controller.h"
#include "print/template/template_list_screen.h"
#include "_core/routes/app_navigator.h"
#include "_core/routes/korvel_routes.h"
#include "print/print_entry.h"
#include "print/webView/report_web_view.h"
#include "print/webView/web_view_screen.h"
#include "cache/file_cache_manager.h"
#include "report/report_export_bridge.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "settings/print/advanced_print_settings.h"
#include "settings/print/print_setting_controller.h"
#include "settings/print/signature_pad.h"
#include "_zv_shared/image_picker/pick_image.h"
#include "_zv_shared/widgets/app_button.h"
#include "platform/file_selector_channel.h"
#include "report/report_profile_images.h"
#include "support/gtest_qtry.h"

namespace korvel::test {
namespace {

// Waits on the event loop until the condition holds or the time is up.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    // Returns true as soon as the condition holds, even with a zero timeout, because the condition
    // is checked before the deadline. Between checks it runs the event loop for at most 20 ms, so
    // queued signals, timers and web view script callbacks are delivered while the test waits.
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Treats an image as blank when every sampled pixel equals the top-left one. The code reads pixel
// (0, 0) directly, so it expects a non-empty image.
bool isBlank(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    // Sampling every 7th row and column keeps the scan cheap: an 800x700 grab is checked at about
    // 115x100 points. A change that falls wholly between sampled rows and columns goes unseen.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

// Text of a PDF as poppler reads it.
QString pdfText(const QString &pdf)
{
    // Runs pdftotext with UTF-8 output and "-" as the output file, so the text arrives on standard
    // output.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    // On a timeout or a non-zero exit, this returns a marker with the tool's error text rather
    // than an empty string. Any word check that follows then fails and prints why.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Presentation forms back to letters, no spaces, joiners or direction marks: what remains of a
// word whatever shape and order the PDF keeps its letters in.
QString letters(const QString &text)
{
    // NFKC folds Arabic contextual presentation forms back to their base letters. The Other_Format
    // category covers zero-width joiners, non-joiners and direction marks. So "گروه نمونه"
    // compares as its letters run together, whichever glyph shapes or spacing the PDF kept.
    QString out;
    for (const QChar c : text.normalized(QString::NormalizationForm_KC))
        if (!c.isSpace() && c.category() != QChar::Other_Format)
            out += c;
    return out;
}

bool hasWord(const QString &text, const QString &word)
{
    // Both the text and the word are reduced with letters() first, so spacing, shaping and joiners
    // play no part in the match.
    const QString all = letters(text), w = letters(word);
    QString reversed = w;
    // The reversed form is accepted too, because a PDF can store right-to-left text in visual
    // order. The match is a plain substring test, so the word may also sit inside a longer run of
    // letters.
    std::reverse(reversed.begin(), reversed.end());
    return all.contains(w) || all.contains(reversed);
}

// A fixture over a real workspace, with templates prepared and the report server running. It holds
// one cheque group, cg1, with two cheques of 1,000,000 and 3,000,000 due on day(10) and day(30).
// The Persian PDF case below expects their sum, 4,000,000.
class PrintFlowTest : public PrintKitTest {
protected:
    void SetUp() override
    {
        PrintKitTest::SetUp();
        // An ASSERT in SetUp ends the test, so no test runs without ready templates and a started
        // server.
        ASSERT_TRUE(await(kit->ensureTemplatesReady(true)));
        ASSERT_TRUE(kit->startServer(0));
        addChequeGroup(QStringLiteral("cg1"), QStringLiteral("گروه نمونه"));
        addCheque(QStringLiteral("cg1"), QStringLiteral("c1"), 1000000, day(10));
        addCheque(QStringLiteral("cg1"), QStringLiteral("c2"), 3000000, day(30));
    }
    void TearDown() override
    {
        // Resets the external opener before the base teardown. A test's opener lambda can capture
        // its locals by reference (as the navigation test does), and clearing it keeps that lambda
        // from outliving them.
        ReportWebView::setExternalOpener({});
        PrintKitTest::TearDown();
    }

    // Renders the cheque group report and loads it into a shown web view.
    std::unique_ptr<ReportWebView> preview()
    {
        chooseChequeReport({QStringLiteral("cg1")});
        return renderAndLoad();
    }
    // Renders the chosen template with the stored choices and loads it into a shown web view.
    std::unique_ptr<ReportWebView> renderAndLoad(QSize size = {900, 1000})
    {
        // Calls getPrintConfig first so the render uses the stored profile, font and size. It
        // loads the returned URL with the controller's last access token, then waits up to 30 s
        // for loaded(true). It uses EXPECT rather than ASSERT because gtest's ASSERT macros cannot
        // be used in a function that returns a value.
        TemplateController *c = controller();
        c->getPrintConfig();
        const QString url = await(c->renderSelectedTemplate());
        auto view = std::make_unique<ReportWebView>();
        view->resize(size);
        view->show();
        QSignalSpy loaded(view.get(), &ReportWebView::loaded);
        view->loadReport(QUrl(url), c->lastAccessToken);
        EXPECT_TRUE(loaded.wait(30000));
        // The isEmpty guard keeps last() from being called on an empty spy when the wait timed
        // out.
        EXPECT_TRUE(!loaded.isEmpty() && loaded.last().at(0).toBool());
        return view;
    }
};

// The screens share one controller, and each TemplateListScreen replaces its templates and custom
// data. The settlement list therefore yields one template with custom dayDifference 3, the last
// argument given to settlement(). The unknown category then leaves the list empty and shows the
// "noTemplates" widget.
TEST_F(PrintFlowTest, TheTemplateListShowsTheCategorysTemplatesOrItsEmptyMessage)
{
    TemplateListScreen list(QStringLiteral("settlement"), TemplateDataModel::settlement("a", "b", 1.5, 10, 3), controller());
    EXPECT_EQ(controller()->templates.size(), 1u);
    EXPECT_EQ(controller()->custom["dayDifference"], 3);
    TemplateListScreen none(QStringLiteral("no_such_category"), {}, controller());
    EXPECT_TRUE(controller()->templates.empty());
    EXPECT_NE(none.findChild<QWidget *>(QStringLiteral("noTemplates")), nullptr);

    // The title typed for a template comes back when it is chosen again.
    TemplateListScreen cheques(QStringLiteral("check_group"), {{QStringLiteral("cg1")}, {}}, controller());
    // The title is kept per template. Clearing it with an empty string and selecting the same
    // template again still gives back "My report", so the empty title does not wipe the stored
    // one.
    controller()->selectTemplate(controller()->templates.front());
    controller()->setReportTitle(QStringLiteral("My report"));
    controller()->setReportTitle(QString());
    controller()->selectTemplate(controller()->templates.front());
    EXPECT_EQ(controller()->reportTitle, QStringLiteral("My report"));
}

TEST_F(PrintFlowTest, ChoicesAreStoredAndAnUnknownProfileIdSelectsNone)
{
    // Profile id 1 selects the second stored profile. Id 7 matches no profile, so getPrintConfig
    // leaves selectedProfile empty instead of falling back to another profile.
    KorvelGlobal::instance()->setProfileId(1);
    ASSERT_TRUE(controller()->getPrintConfig().has_value());
    ASSERT_TRUE(controller()->selectedProfile.has_value());
    EXPECT_EQ(controller()->selectedProfile->profileName, QStringLiteral("پروفایل دو"));
    KorvelGlobal::instance()->setProfileId(7);
    controller()->getPrintConfig();
    EXPECT_FALSE(controller()->selectedProfile.has_value());
    controller()->setFontSize(ReportFontSize::large);
    // The font size choice is written to the preferences as the enum's name.
    EXPECT_EQ(Korveltems().printFontSize(), QStringLiteral("large"));
}

TEST_F(PrintFlowTest, TheWebViewPrintsTheReportToANonEmptyPdf)
{
    auto view = preview();
    const QString pdf = docs.filePath(QStringLiteral("report.pdf"));
    EXPECT_TRUE(await(view->printToPdf(pdf)));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // A PDF of a real page is expected to exceed 1000 bytes and to start with the "%PDF" header.
    EXPECT_GT(bytes.size(), 1000);
    EXPECT_TRUE(bytes.startsWith("%PDF"));
}

TEST_F(PrintFlowTest, ThePdfExportIsTextWithItsFontsSavedInDownloadsAndTheUserIsTold)
{
    struct Case {
        const char *lang;
        // In Persian the amounts use Persian digits, and each date is given in the calendar of
        // that language. The group name stays Persian in both cases because it is workspace data,
        // not an interface string.
        QStringList texts; // amounts and dates as printed
        QStringList words; // words of the page, by their letters
    };
    const QList<Case> cases = {
        {"fa", {QStringLiteral("۴,۰۰۰,۰۰۰"), QStringLiteral("۳,۰۰۰,۰۰۰"), QStringLiteral("۱۴۰۲/۱۲/۲۱"), QStringLiteral("۱۴۰۳/۰۱/۱۲")},
         {QStringLiteral("گروه نمونه"), QStringLiteral("مبلغ"), QStringLiteral("تاریخ راس")}},
        {"en", {QStringLiteral("4,000,000"), QStringLiteral("1,000,000"), QStringLiteral("2024/03/11"), QStringLiteral("2024/03/31")},
         {QStringLiteral("گروه نمونه"), QStringLiteral("Raas date"), QStringLiteral("Amount")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lang);
        // Both the app locale and the loaded strings are switched, and both are set back to
        // English after the loop.
        KorvelGlobal::instance()->setAppLocale(QLatin1String(c.lang));
        S::load(QLatin1String(c.lang));
        TemplateController *tc = chooseChequeReport({QStringLiteral("cg1")});
        // exportTo("pdf") below relies on the chosen template offering pdf as its first export.
        ASSERT_EQ(tc->selectedTemplate->exports.front().key, QStringLiteral("pdf"));
        WebViewScreen screen(controller());
        screen.resize(900, 700);
        screen.show();
        // The screen renders and loads on its own once it is shown, so this waits until the
        // loading panel is hidden.
        QTRY_VERIFY_WITH_TIMEOUT(!screen.loadingPanel()->isVisible(), 30000);

        // The spy exists before exportTo so a fileSaved emitted during the export is not missed.
        QSignalSpy saved(&screen, &WebViewScreen::fileSaved);
        screen.exportTo(QStringLiteral("pdf"));
        // Scans the modal routes open on this screen for the one whose content is named
        // "downloadSavedDialog". It returns null while none is open, which lets QTRY poll for it.
        const auto savedNotice = [&screen]() -> ModalRoute * {
            for (ModalRoute *route : ModalRoute::openRoutes(&screen))
                if (route->content()->objectName() == QLatin1String("downloadSavedDialog"))
                    return route;
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(savedNotice() != nullptr, 30000);
        ModalRoute *dialog = savedNotice();
        // The user is told where the file went, with a way to open its folder.
        const QString where = dialog->content()->findChild<QLabel *>(QStringLiteral("savedPath"))->text();
        EXPECT_NE(dialog->content()->findChild<QWidget *>(QStringLiteral("openFileFolder")), nullptr);
        dialog->close();
        // QTRY_VERIFY passes whether fileSaved was emitted before the dialog closed or only after.
        QTRY_VERIFY(!saved.isEmpty());
        const QString pdf = saved.first().at(0).toString();
        // The path shown to the user must be the same one that fileSaved reports.
        EXPECT_EQ(pdf, where);
        EXPECT_TRUE(pdf.startsWith(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)));
        EXPECT_TRUE(pdf.endsWith(QStringLiteral(".pdf")));

        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.startsWith("%PDF"));
        EXPECT_LT(bytes.size(), 1024 * 1024);   // text and subset fonts, not a page-sized picture
        // No "/DCTDecode" stream means no JPEG image in the file, so the page was not printed as a
        // picture.
        EXPECT_FALSE(bytes.contains("/DCTDecode"));
        EXPECT_TRUE(bytes.contains("/FontFile"));  // the faces are embedded
        const QString text = pdfText(pdf);
        for (const QString &t : c.texts)
            EXPECT_TRUE(hasWord(text, t)) << t.toStdString() << " not in:\n" << text.toStdString();
        for (const QString &w : c.words)
            EXPECT_TRUE(hasWord(text, w)) << w.toStdString() << " not in:\n" << text.toStdString();
        // The file is in the real Downloads folder, not the test's temporary directory, so it is
        // removed here.
        QFile::remove(pdf);
    }
    // Puts English back so later tests start from the same locale.
    KorvelGlobal::instance()->setAppLocale(QStringLiteral("en"));
    S::load(QStringLiteral("en"));
}

// While the report renders, the loading panel and its text are visible and the print button is
// disabled. Only after the page has loaded is the panel hidden and printing enabled.
TEST_F(PrintFlowTest, ThePreviewShowsItsLoadingStateUntilThePageHasLoaded)
{
    TemplateController *c = chooseChequeReport({QStringLiteral("cg1")});
    WebViewScreen screen(controller());
    screen.resize(900, 700);
    screen.show();
    auto *print = screen.findChild<QWidget *>(QStringLiteral("printOutput"));
    ASSERT_NE(print, nullptr);
    // While the report renders: the loading panel over the view, nothing to print yet.
    EXPECT_TRUE(screen.loadingPanel()->isVisible());
    EXPECT_TRUE(screen.findChild<QWidget *>(QStringLiteral("reportLoadingText"))->isVisible());
    EXPECT_FALSE(print->isEnabled());
    // Both spies are created before the first wait, so neither the rendered signal nor the loaded
    // signal can slip past.
    QSignalSpy rendered(&screen, &WebViewScreen::rendered);
    QSignalSpy loaded(screen.webView(), &ReportWebView::loaded);
    ASSERT_TRUE(rendered.wait(30000));
    ASSERT_TRUE(rendered.first().at(0).toBool());
    // Rendered, the page requested but not loaded: still loading.
    if (loaded.isEmpty()) {
        EXPECT_TRUE(screen.loadingPanel()->isVisible());
        ASSERT_TRUE(loaded.wait(30000));
    }
    EXPECT_FALSE(screen.loadingPanel()->isVisible());
    EXPECT_TRUE(print->isEnabled());
    // The controller's pageLoading flag must also clear once the page has loaded.
    EXPECT_FALSE(c->pageLoading);
}

TEST_F(PrintFlowTest, EachPrintFontIsItsOwnBundledFaceOnThePageAndInThePdf)
{
    struct Case {
        const char *font;
        const char *family; // the face the page asks for first
        const char *pdfFont; // a part of the embedded font's name
    };
    const Case cases[] = {{"iranyekan", "Vazirmatn", "Vazirmatn"},
                          {"iransans", "Korvel Noto Sans Arabic", "NotoSansArabic"},
                          {"bnazanin", "Korvel Nazli", "Nazli"},
                          {"titr", "Korvel Titr", "Titr"}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.font);
        // Each case stores a print font key, renders the cheque report, and checks three things:
        // the page's computed family, the set of loaded faces, and the name of the font embedded
        // in the PDF.
        KorvelGlobal::instance()->setPrintFont(QLatin1String(k.font)); // the preview loads the stored choice
        auto view = preview();
        QString answer;
        bool asked = false;
        // The asked flag keeps at most one script in flight. The callback clears it, so an empty
        // answer (fonts still loading) leads to a fresh query on the next poll. Once fonts are
        // loaded the script returns "computed family|face,face,..." with quotes removed from the
        // face names.
        ASSERT_TRUE(waitUntil([&] {
            if (!asked) {
                asked = true;
                view->runScript(QStringLiteral("document.fonts.status === 'loaded' ? getComputedStyle(document.body).fontFamily + '|' + "
                                               "Array.from(document.fonts).filter(function (f) { return f.status === 'loaded'; })"
                                               ".map(function (f) { return f.family.replace(/\"/g, ''); }).join(',') : ''"),
                                [&](const QVariant &v) {
                                    answer = v.toString();
                                    asked = false;
                                });
            }
            return !answer.isEmpty();
        }, 20000));
        // The text before the first '|' is the computed font-family list. Its quotes are removed
        // so startsWith can compare against the bare family name.
        const QString family = answer.section(QLatin1Char('|'), 0, 0).remove(QLatin1Char('"'));
        // section(1) with no end index keeps everything after the first '|', which is the
        // comma-separated list of loaded faces.
        const QStringList loadedFaces = answer.section(QLatin1Char('|'), 1).split(QLatin1Char(','));
        EXPECT_TRUE(family.startsWith(QLatin1String(k.family))) << family.toStdString();
        EXPECT_TRUE(loadedFaces.contains(QLatin1String(k.family))) << answer.toStdString();

        const QString pdf = docs.filePath(QStringLiteral("%1.pdf").arg(QLatin1String(k.font)));
        // The PDF is then printed from the same view, and pdffonts lists the fonts embedded in it.
        ASSERT_TRUE(await(view->printToPdf(pdf)));
        QProcess fonts;
        fonts.start(QStringLiteral("pdffonts"), {pdf});
        ASSERT_TRUE(fonts.waitForFinished(30000));
        const QString list = QString::fromUtf8(fonts.readAllStandardOutput());
        // A case-insensitive substring test, so extra characters around the embedded name do not
        // matter.
        EXPECT_TRUE(list.contains(QLatin1String(k.pdfFont), Qt::CaseInsensitive)) << list.toStdString();
    }
}

// Picks the files it is given, in order.
class GivenFiles : public platform::FileSelectorChannel {
public:
    // Queue of paths to return. Each call to openFile takes the next one.
    QStringList files;
    // Ignores the title, the filters and the starting folder. With the queue empty it returns
    // nullopt, which the picker receives as no file chosen.
    std::optional<QString> openFile(const QString &, const QList<platform::FileTypeFilter> &, const QString &) override
    {
        if (files.isEmpty())
            return std::nullopt;
        return files.takeFirst();
    }
};

TEST_F(PrintFlowTest, TheProfilesLogoStampAndSignatureAreStoredAndPrintedWhereTheTemplatePlacesThem)
{
    QTemporaryDir pictures;
    // The logo is a semi-transparent PNG and the stamp an opaque JPEG. The MIME types of the data
    // URIs checked below follow from these formats.
    QImage logo(240, 120, QImage::Format_ARGB32);
    logo.fill(QColor(200, 30, 30, 160));
    QImage stamp(300, 300, QImage::Format_RGB32);
    stamp.fill(QColor(30, 30, 200));
    const QString logoFile = pictures.filePath(QStringLiteral("logo.png")), stampFile = pictures.filePath(QStringLiteral("stamp.jpg"));
    ASSERT_TRUE(logo.save(logoFile) && stamp.save(stampFile));
    GivenFiles chooser;
    // The order must match the order of the clicks below: the logo page picks first, then the
    // stamp page.
    chooser.files = {logoFile, stampFile};
    PickImage::setFileSelector(&chooser);
    PrintSettingController flowSettings;
    // This controller is kept so the logo can be removed through it near the end of the test.
    PrintSettingController *settings = &flowSettings;

    for (const char *which : {"logo", "stamp"}) {
        SCOPED_TRACE(which);
        // The static_cast gives both branches of the conditional one type, QWidget*.
        std::unique_ptr<QWidget> page(QString(which) == "logo" ? static_cast<QWidget *>(new PrintLogoScreen(QStringLiteral("0")))
                                                                : new PrintStampScreen(QStringLiteral("0")));
        page->resize(700, 600);
        page->show();
        auto *picker = page->findChild<PickImage *>(QStringLiteral("profileImagePicker"));
        ASSERT_NE(picker, nullptr);
        QTest::mouseClick(picker->emptyFrame(), Qt::LeftButton);
        EXPECT_TRUE(picker->isShowingImage());
    }
    // The selector is cleared once both pages have picked, before the local chooser is destroyed.
    PickImage::setFileSelector(nullptr);

    PrintSignatureScreen signature(QStringLiteral("0"));
    signature.resize(700, 600);
    signature.show();
    SignaturePad *pad = signature.pad();
    EXPECT_EQ(pad->height(), SignaturePad::padHeight);
    // Builds a mouse event at a pad position plus its global position and delivers it at once
    // through sendEvent. The button is always LeftButton; the buttons argument carries the held
    // state.
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, pad->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(pad, &e);
    };
    // One stroke: a press at (40, 200), then moves every 20 px up to x = 300 with y = 200 + (x %
    // 60) - 30, so x = 40 gives 210 and x = 60 gives 170. A release with no button ends it.
    send(QEvent::MouseButtonPress, {40, 200}, Qt::LeftButton);
    for (int x = 40; x <= 300; x += 20)
        send(QEvent::MouseMove, {qreal(x), 200 + (x % 60) - 30.0}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {300, 180}, Qt::NoButton);
    EXPECT_FALSE(pad->isEmpty());
    // Submitting is what stores the drawn signature into the profile.
    QTest::mouseClick(signature.findChild<AppButton *>(QStringLiteral("submitSignature")), Qt::LeftButton);

    // Each picture is workspace media, named in the stored profile.
    const ReportPrintConfig stored = PrintSettingRepository().getConfig().value()->second;
    const PrintBusinessProfile &p = stored.profiles.at(0);
    // All three pictures were stored for profile 0. Profile 1 was never edited, so its logo id
    // stays empty.
    for (const QString &id : {p.logoMediaId, p.stampMediaId, p.signatureMediaId})
        EXPECT_TRUE(ReportProfileImages::localFile(id).has_value()) << id.toStdString();
    EXPECT_TRUE(stored.profiles.at(1).logoMediaId.isEmpty());
    // The signature is saved with an alpha channel: a corner untouched by the stroke is fully
    // transparent, and some pixel has exactly the pad's pen colour.
    const QImage drawn(*ReportProfileImages::localFile(p.signatureMediaId));
    ASSERT_FALSE(drawn.isNull());
    EXPECT_TRUE(drawn.hasAlphaChannel());
    EXPECT_EQ(drawn.pixelColor(0, 0).alpha(), 0);
    bool blueInk = false;
    for (int y = 0; y < drawn.height() && !blueInk; ++y)
        for (int x = 0; x < drawn.width() && !blueInk; ++x)
            blueInk = drawn.pixelColor(x, y) == SignaturePad::penColor();
    EXPECT_TRUE(blueInk);

    // The report shows them: the logo in the header, stamp and signature in the footer.
    TemplateController *c = chooseChequeReport({QStringLiteral("cg1")});
    // Profile 0 is selected before getPrintConfig so the render picks up the pictures stored for
    // it.
    KorvelGlobal::instance()->setProfileId(0);
    c->getPrintConfig();
    await(c->renderSelectedTemplate());
    // The rendered page is read from the template's extracted folder, where the render writes
    // preview.html.
    QFile html(kit->registry().extractedPathFor(c->selectedTemplate->id) + QStringLiteral("/preview.html"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(html.readAll());
    // header is the text before "</header>" and footer is everything after the first "<footer".
    // Each picture is then looked for only in its own part of the page.
    const auto header = page.section(QStringLiteral("</header>"), 0, 0);
    const auto footer = page.section(QStringLiteral("<footer"), 1);
    EXPECT_TRUE(header.contains(QStringLiteral("<img class=\"profile-logo\" src=\"data:image/png;base64,")));
    EXPECT_TRUE(footer.contains(QStringLiteral("<img class=\"profile-stamp\" src=\"data:image/jpeg;base64,")));
    EXPECT_TRUE(footer.contains(QStringLiteral("<img class=\"profile-signature\" src=\"data:image/png;base64,")));

    // Removing the logo takes it off the next printout.
    settings->setProfileImage(QStringLiteral("0"), PrintProfileImage::logo, std::nullopt);
    c->getPrintConfig();
    await(c->renderSelectedTemplate());
    // The file is closed and reopened so the read starts over on the newly rendered page.
    html.close();
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QString::fromUtf8(html.readAll()).contains(QStringLiteral("profile-logo")));
}

TEST_F(PrintFlowTest, TheFooterLabelsFollowTheInterfaceLanguage)
{
    TemplateController *c = chooseChequeReport({QStringLiteral("cg1")});
    c->getPrintConfig();
    // Switches the locale and strings, renders again, and returns the footer's text with every tag
    // removed. The regular expression is static, so it is built once across both calls.
    auto footerIn = [&](const char *lang) {
        KorvelGlobal::instance()->setAppLocale(QLatin1String(lang));
        S::load(QLatin1String(lang));
        await(c->renderSelectedTemplate());
        QFile html(kit->registry().extractedPathFor(c->selectedTemplate->id) + QStringLiteral("/preview.html"));
        EXPECT_TRUE(html.open(QIODevice::ReadOnly));
        // The footer's text as read, without its tags.
        static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
        return QString::fromUtf8(html.readAll()).section(QStringLiteral("<footer"), 1).remove(tags);
    };
    const QString en = footerIn("en");
    // The English labels must appear together with the profile's payment values.
    for (const char *t : {"Address: ", "Card number: 8888-7777-6666-5555", "Account number: 01-1234567-200-100",
                          "Sheba number: IR502000000000000000"})
        EXPECT_TRUE(en.contains(QLatin1String(t))) << t << "\n" << en.toStdString();
    // The English footer must not also carry the Persian card label.
    EXPECT_FALSE(en.contains(QStringLiteral("شماره کارت")));
    const QString fa = footerIn("fa");
    EXPECT_TRUE(fa.contains(QStringLiteral("شماره کارت: 8888-7777-6666-5555")));
    EXPECT_TRUE(fa.contains(QStringLiteral("آدرس: ")));
    KorvelGlobal::instance()->setAppLocale(QStringLiteral("en"));
    S::load(QStringLiteral("en"));
}

TEST_F(PrintFlowTest, TheWebViewStaysOnTheServerAndExportsThroughDownloadFile)
{
    QList<QUrl> opened;
    // The opener records each URL handed to it and reports success, so the test can see which
    // navigations the view passed outside.
    ReportWebView::setExternalOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    auto view = preview();
    const QUrl before = view->url();
    // An off-server address goes to the opener exactly once, and the view stays on the report
    // page.
    view->runScript(QStringLiteral("window.location.href = 'https://example.com/x';"));
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened.first(), QUrl(QStringLiteral("https://example.com/x")));
    EXPECT_EQ(view->url(), before);
    // A file URL is neither opened nor loaded. The later script's result is awaited so that this
    // navigation attempt has had its turn before the counts and the URL are checked.
    view->runScript(QStringLiteral("window.location.href = 'file:///etc/passwd';"));
    bool roundTrip = false;
    view->runScript(QStringLiteral("1"), [&](const QVariant &) { roundTrip = true; });
    ASSERT_TRUE(waitUntil([&] { return roundTrip; }));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(view->url(), before);

    // downloadRequested carries the base64 content first and the file name second. The name is the
    // given title with the export's extension added, as in "Report 12.html".
    QSignalSpy downloads(view.get(), &ReportWebView::downloadRequested);
    view->runScript(QStringLiteral("exportTo('html', 'Report 12');"));
    ASSERT_TRUE(downloads.wait(10000));
    EXPECT_EQ(downloads.first().at(1).toString(), QStringLiteral("Report 12.html"));
    const QByteArray html = QByteArray::fromBase64(downloads.first().at(0).toString().toLatin1());
    // The decoded HTML export must contain the group id cg1.
    EXPECT_TRUE(html.contains("cg1"));
    // A message without the three strings is refused.
    view->runScript(QStringLiteral("window.korvelBridge.downloadFile({base64: 1, filename: 'x'});"));
    // The csv export arrives as the second signal. A count of two shows that the malformed message
    // just before it emitted nothing.
    view->runScript(QStringLiteral("exportTo('csv', 'b');"));
    ASSERT_TRUE(downloads.wait(10000));
    EXPECT_EQ(downloads.size(), 2);
    EXPECT_EQ(downloads.last().at(1).toString(), QStringLiteral("b.csv"));
}

// The web engine's own view inside the preview (found by class name: the engine is a library of
// its own).
QWidget *engineView(ReportWebView &view)
{
    // Returns the first child whose class name matches exactly, or null if there is none.
    for (QWidget *w : view.findChildren<QWidget *>())
        if (qstrcmp(w->metaObject()->className(), "QWebEngineView") == 0)
            return w;
    return nullptr;
}

// Returns the page count that pdfinfo reports, or -1 when the tool fails or prints no "Pages:"
// line. The multiline option lets ^ match at the start of any line of its output.
int pdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return -1;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

TEST_F(PrintFlowTest, ThePreviewShowsThePageOnlyOnceItHasLoadedInItsOwnFonts)
{
    chooseChequeReport({QStringLiteral("cg1")});
    TemplateController *c = controller();
    c->getPrintConfig();
    const QString url = await(c->renderSelectedTemplate());
    ReportWebView view;
    view.resize(900, 1000);
    view.show();
    QWidget *engine = engineView(view);
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Once shown, and before any report is loaded, the engine's own view is visible.
    EXPECT_TRUE(engine->isVisible());
    bool shownWhenLoaded = false;
    QSignalSpy loaded(&view, &ReportWebView::loaded);
    // The lambda records whether the engine view is visible at the moment loaded is emitted. Using
    // &view as the context ends the connection when the view is destroyed.
    QObject::connect(&view, &ReportWebView::loaded, &view, [&] { shownWhenLoaded = engine->isVisible(); });
    view.loadReport(QUrl(url), c->lastAccessToken);
    // Out of sight while it loads: no frame is drawn (nor the page laid out) for a half-parsed page.
    EXPECT_FALSE(engine->isVisible());
    ASSERT_TRUE(loaded.wait(30000));
    ASSERT_TRUE(loaded.first().at(0).toBool());
    EXPECT_TRUE(shownWhenLoaded);
    // Every face of the page's font family came in with the load, those of its Latin letters and
    // bold ones too, so its first layout is already in them.
    QVariant faces;
    // Asks for the document's font status, its visibility state, and one "weight rangeLength
    // status" entry per face of the Vazirmatn family, all as a JSON string.
    view.runScript(QStringLiteral("JSON.stringify({all: document.fonts.status, visible: document.visibilityState,"
                                  " faces: Array.from(document.fonts).filter(function (f) { return f.family.replace(/[\"']/g, '') === 'Vazirmatn'; })"
                                  ".map(function (f) { return f.weight + ' ' + f.unicodeRange.length + ' ' + f.status; })})"),
                   [&](const QVariant &v) { faces = v; });
    // faces stays invalid until the script's callback has run.
    ASSERT_TRUE(waitUntil([&] { return faces.isValid(); }));
    const QJsonObject o = QJsonDocument::fromJson(faces.toString().toUtf8()).object();
    EXPECT_EQ(o.value(QStringLiteral("all")).toString(), QStringLiteral("loaded"));
    EXPECT_EQ(o.value(QStringLiteral("visible")).toString(), QStringLiteral("visible"));
    const QJsonArray list = o.value(QStringLiteral("faces")).toArray();
    // Four faces of the family are expected, and each must report the status "loaded".
    EXPECT_EQ(list.size(), 4) << faces.toString().toStdString();
    for (const QJsonValue &face : list)
        EXPECT_TRUE(face.toString().endsWith(QLatin1String(" loaded"))) << face.toString().toStdString();
}

// On screen a long report lays out only the groups near the view; printed and exported, it is
// all there, as it is with every group laid out.
TEST_F(PrintFlowTest, ALongReportIsPrintedAndExportedWhole)
{
    // Builds 40 groups of 4 cheques each, 160 memos in all. Zero-padding the names (Batch01 rather
    // than Batch1) and the 'x' inside the memos keep any one name or memo from being a substring
    // of another, so each contains() check below can only pass on its own entry.
    QStringList ids, names, memos;
    for (int g = 0; g < 40; ++g) {
        const QString id = QStringLiteral("long%1").arg(g);
        names << QStringLiteral("Batch%1").arg(g, 2, 10, QLatin1Char('0'));
        addChequeGroup(id, names.last());
        for (int k = 0; k < 4; ++k) {
            memos << QStringLiteral("memo%1x%2").arg(g).arg(k);
            // Within a group the amounts and due days step by k, so the four cheques differ.
            addCheque(id, id + QString::number(k), 1000000 + k, day(10 + k), false, memos.last());
        }
        ids << id;
    }
    chooseChequeReport(ids);
    auto view = renderAndLoad();

    // The exports read the whole page.
    QSignalSpy downloads(view.get(), &ReportWebView::downloadRequested);
    view->runScript(QStringLiteral("exportTo('csv', 'long');"));
    ASSERT_TRUE(downloads.wait(10000));
    // The payload is base64, decoded here as UTF-8 so the memo strings can be searched for.
    const QString csv = QString::fromUtf8(QByteArray::fromBase64(downloads.last().at(0).toString().toLatin1()));
    view->runScript(QStringLiteral("exportTo('html', 'long');"));
    ASSERT_TRUE(downloads.wait(10000));
    const QString html = QString::fromUtf8(QByteArray::fromBase64(downloads.last().at(0).toString().toLatin1()));
    for (const QString &memo : memos) {
        EXPECT_TRUE(csv.contains(memo)) << memo.toStdString();
        EXPECT_TRUE(html.contains(memo)) << memo.toStdString();
    }
    // The saved page has the page's own scripts and styles, nothing the preview put in.
    const std::optional<QString> base = kit->server().basePath();
    ASSERT_TRUE(base.has_value());
    QFile served(*base + view->url().path());
    ASSERT_TRUE(served.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(served.readAll());
    for (const char *tag : {"<script", "<style", "<link"})
        EXPECT_EQ(html.count(QLatin1String(tag)), page.count(QLatin1String(tag))) << tag;

    // Printed: every group and cheque, on the same pages as with every group laid out.
    const QString pdf = docs.filePath(QStringLiteral("long.pdf"));
    ASSERT_TRUE(await(view->printToPdf(pdf)));
    const QString printed = pdfText(pdf);
    const int pages = pdfPages(pdf);
    EXPECT_GT(pages, 2);
    // Every group name and memo must be found in the printed text.
    for (const QString &word : names + memos)
        EXPECT_TRUE(hasWord(printed, word)) << word.toStdString();
    bool styled = false;
    // Adds a style that forces every section.group to be laid out, then prints again. The page
    // count and the letters must match the first PDF; letters() makes the comparison ignore
    // spacing.
    view->runScript(QStringLiteral("var s = document.createElement('style');"
                                   " s.textContent = 'section.group { content-visibility: visible !important; }';"
                                   " document.head.appendChild(s); true"),
                    [&](const QVariant &) { styled = true; });
    ASSERT_TRUE(waitUntil([&] { return styled; }));
    const QString allLaidOut = docs.filePath(QStringLiteral("long_visible.pdf"));
    ASSERT_TRUE(await(view->printToPdf(allLaidOut)));
    EXPECT_EQ(pdfPages(allLaidOut), pages);
    EXPECT_EQ(letters(pdfText(allLaidOut)), letters(printed));
}

// With no template selected, the screen reports rendered(false) and offers no export control. The
// inner block destroys that screen before the second one is built.
TEST_F(PrintFlowTest, ThePreviewScreenRendersTheChosenTemplateOrShowsTheError)
{
    TemplateController *c = controller();
    c->selectedTemplate.reset();
    {
        WebViewScreen screen(controller());
        QSignalSpy rendered(&screen, &WebViewScreen::rendered);
        ASSERT_TRUE(rendered.wait(10000));
        EXPECT_FALSE(rendered.first().at(0).toBool());
        EXPECT_EQ(screen.findChild<QWidget *>(QStringLiteral("export")), nullptr);
    }
    chooseChequeReport({QStringLiteral("cg1")});
    WebViewScreen screen(controller());
    screen.resize(900, 700);
    screen.show();
    QSignalSpy rendered(&screen, &WebViewScreen::rendered);
    ASSERT_TRUE(rendered.wait(30000));
    EXPECT_TRUE(rendered.first().at(0).toBool());
    EXPECT_NE(screen.findChild<QWidget *>(QStringLiteral("export")), nullptr);
    // The view ends on the server's preview page.
    EXPECT_TRUE(waitUntil([&] { return screen.webView()->url().path() == QLatin1String("/preview.html"); }));
}

TEST_F(PrintFlowTest, ThePrintEntryOpensTheCategorysTemplateListWithTheRecords)
{
    QStackedWidget stack;
    // The navigator becomes the global root so openPrintTemplates can route through it.
    AppNavigator nav(&stack, RouteTable::router());
    AppNavigator::setRoot(&nav);
    // The return route is cleared first, so the value checked below is the one openPrintTemplates
    // sets.
    PrintEntry::webViewReturnRoute.clear();
    EXPECT_TRUE(openPrintTemplates(&stack, QStringLiteral("check_group_list"), {{QStringLiteral("cg1")}, {}}));
    EXPECT_EQ(nav.currentName(), QStringLiteral("/templateList"));
    EXPECT_EQ(PrintEntry::webViewReturnRoute, QStringLiteral("/home"));
    // The list page owns the print's controller.
    auto *list = stack.findChild<TemplateListScreen *>();
    ASSERT_TRUE(list);
    // The controller that the list screen owns must carry the category, the record ids and the
    // category's one template.
    TemplateController *c = list->controller();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->templateCategory, QStringLiteral("check_group_list"));
    EXPECT_EQ(c->ids, QStringList{QStringLiteral("cg1")});
    EXPECT_EQ(c->templates.size(), 1u);
    // Clears the root before the stack-allocated navigator is destroyed.
    AppNavigator::setRoot(nullptr);
}

TEST(ReportExportBridgeTest, NamesAndIconsOfExports)
{
    // cleanFileName replaces ':', '?' and '/' with '_' and keeps spaces, as "/ /" becoming "_ _"
    // shows. A name that is blank or ".." becomes "file".
    EXPECT_EQ(ReportExportBridge::cleanFileName(QStringLiteral("a:b?.pdf")), QStringLiteral("a_b_.pdf"));
    EXPECT_EQ(ReportExportBridge::cleanFileName(QStringLiteral("   ")), QStringLiteral("file"));
    EXPECT_EQ(ReportExportBridge::cleanFileName(QStringLiteral("/ /")), QStringLiteral("_ _"));
    EXPECT_EQ(ReportExportBridge::cleanFileName(QStringLiteral("..")), QStringLiteral("file"));
    // exportFileName drops ':' and '/' rather than replacing them, so "Report: 1/2" becomes
    // "Report 12".
    EXPECT_EQ(ReportExportBridge::exportFileName(QStringLiteral("Report: 1/2")), QStringLiteral("Report 12"));
    // The icon follows the export's key or its title. The key "png" gives Gallery even though its
    // title mentions PDF, and an unknown key with a Persian title can still give Excel.
    EXPECT_EQ(ReportExportBridge::exportIcon(QStringLiteral("pdf"), QStringLiteral("PDF")), QStringLiteral("File"));
    EXPECT_EQ(ReportExportBridge::exportIcon(QStringLiteral("x"), QStringLiteral("خروجی اکسل")), QStringLiteral("Excel"));
    EXPECT_EQ(ReportExportBridge::exportIcon(QStringLiteral("png"), QStringLiteral("PDF image")), QStringLiteral("Gallery"));
    EXPECT_EQ(ReportExportBridge::exportIcon(QStringLiteral("html"), QStringLiteral("HTML")), QStringLiteral("SquareTopDown"));
    QTemporaryDir dir;
    FileCacheManager cache(QStringLiteral("t"), 3600, dir.path());
    ReportExportBridge bridge(cache);
    // handleDownload decodes the payload and writes it into the cache folder under the cleaned
    // name, returning the path. A payload that is not base64 throws std::invalid_argument.
    const QString path = bridge.handleDownload(QStringLiteral("aGVsbG8="), QStringLiteral("a:b?.pdf"));
    EXPECT_TRUE(path.endsWith(QStringLiteral("/a_b_.pdf")));
    EXPECT_TRUE(path.startsWith(dir.path()));
    EXPECT_THROW(bridge.handleDownload(QStringLiteral("%%%"), QStringLiteral("x")), std::invalid_argument);
}

// One gallery look: an interface language code and light or dark.
struct Look {
    const char *lang;
    bool light;
};

class PrintGallery : public PrintFlowTest, public ::testing::WithParamInterface<Look> {
protected:
    // Applies the look (locale, strings, reading direction and theme) before the base SetUp runs,
    // so everything built afterwards sees it. Pictures go to a "gallery" folder beside the build's
    // bin directory, created if it is missing.
    void SetUp() override
    {
        const Look l = GetParam();
        KorvelGlobal::instance()->setAppLocale(QString::fromLatin1(l.lang));
        S::load(QString::fromLatin1(l.lang));
        QApplication::setLayoutDirection(QString(l.lang) == "fa" ? Qt::RightToLeft : Qt::LeftToRight);
        auto &m = AppThemeModeManager::instance();
        m.setModeStore({});
        m.setLanguageCode(l.lang);
        m.loadMode(l.light ? AppThemeMode::light : AppThemeMode::dark);
        m.apply();
        dir = QDir::cleanPath(QStringLiteral(KORVEL_BIN_DIR) + "/../gallery");
        QDir().mkpath(dir);
        PrintFlowTest::SetUp();
    }
    void TearDown() override
    {
        // Puts back English, left-to-right and the light theme after the base teardown, so the
        // next test starts from the default look.
        PrintFlowTest::TearDown();
        KorvelGlobal::instance()->setAppLocale(QStringLiteral("en"));
        S::load(QStringLiteral("en"));
        QApplication::setLayoutDirection(Qt::LeftToRight);
        auto &m = AppThemeModeManager::instance();
        m.loadMode(AppThemeMode::light);
        m.apply();
    }
    // Paints the page background, lets pending events settle, and checks two things: the widget's
    // direction follows the language, and no text is cut off. It then grabs the widget and saves
    // it as print_<what>_<lang>_<light|dark>.png, for example print_template_list_fa_dark.png.
    void save(QWidget *w, const QString &what)
    {
        // Screens stand on the frame's background in the application.
        test::paintPageBackground(w);
        QApplication::processEvents();
        const Look l = GetParam();
        // What the picture is for: the look's reading direction and every text whole.
        EXPECT_EQ(w->layoutDirection(), QString(GetParam().lang) == "fa" ? Qt::RightToLeft : Qt::LeftToRight) << what.toStdString();
        // Comparing the joined texts with "" makes a failure print every cut text.
        EXPECT_EQ(test::cutTexts(w).join("\n").toStdString(), "") << what.toStdString();
        const QImage shot = w->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        ASSERT_TRUE(shot.save(QString("%1/print_%2_%3_%4.png").arg(dir, what, l.lang, l.light ? "light" : "dark")));
    }
    QString dir;
};

TEST_P(PrintGallery, ScreensAndReports)
{
    // Grabs each print screen in turn: the template list, the main settings, advanced settings,
    // the first profile, payment and fonts.
    TemplateListScreen list(QStringLiteral("check_group"), {{QStringLiteral("cg1")}, {}}, controller());
    list.resize(900, 500);
    list.show();
    save(&list, QStringLiteral("template_list"));
    controller()->selectTemplate(controller()->templates.front());
    // Profile 0 is chosen before the main settings screen is built, so that screen shows it.
    KorvelGlobal::instance()->setProfileId(0);
    PrintMainSettingScreen settings(controller());
    settings.resize(900, 720);
    settings.show();
    save(&settings, QStringLiteral("main_settings"));
    AdvancedPrintSettings advanced;
    advanced.resize(900, 520);
    advanced.show();
    save(&advanced, QStringLiteral("advanced_settings"));
    PrintProfileSettings profile(QStringLiteral("0"), S::current().printProfileOne());
    profile.resize(900, 900);
    profile.show();
    save(&profile, QStringLiteral("profile_settings"));
    PrintPaymentSettingsScreen payment(QStringLiteral("0"));
    payment.resize(900, 480);
    payment.show();
    save(&payment, QStringLiteral("payment_settings"));
    PrintFontSettingsScreen fontPage;
    fontPage.resize(900, 400);
    fontPage.show();
    save(&fontPage, QStringLiteral("font_settings"));

    // The profile's pictures, which the reports below then print.
    QTemporaryDir pictures;
    // Draws a logo (a rounded square with a letter, plus a word) and a stamp (two rings) on
    // transparent backgrounds. The reports rendered later print these pictures.
    const QString logoFile = pictures.filePath(QStringLiteral("logo.png")), stampFile = pictures.filePath(QStringLiteral("stamp.png"));
    {
        QImage logo(320, 160, QImage::Format_ARGB32);
        logo.fill(Qt::transparent);
        QPainter p(&logo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x2b, 0x59, 0xc3));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(10, 10, 140, 140), 30, 30);
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setPixelSize(96);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(10, 10, 140, 140), Qt::AlignCenter, QStringLiteral("K"));
        p.setPen(QColor(0x2b, 0x59, 0xc3));
        f.setPixelSize(56);
        p.setFont(f);
        p.drawText(QRectF(160, 10, 160, 140), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Co."));
        p.end();
        ASSERT_TRUE(logo.save(logoFile));
        QImage stamp(240, 240, QImage::Format_ARGB32);
        stamp.fill(Qt::transparent);
        QPainter q(&stamp);
        q.setRenderHint(QPainter::Antialiasing);
        q.setPen(QPen(QColor(0xc0, 0x20, 0x40), 8));
        q.drawEllipse(QRectF(12, 12, 216, 216));
        q.drawEllipse(QRectF(40, 40, 160, 160));
        q.end();
        ASSERT_TRUE(stamp.save(stampFile));
    }
    GivenFiles chooser;
    // The queued files match the click order: the logo page picks first, and the stamp page is
    // grabbed empty before it picks.
    chooser.files = {logoFile, stampFile};
    PickImage::setFileSelector(&chooser);
    PrintLogoScreen logoPage(QStringLiteral("0"));
    logoPage.resize(900, 520);
    logoPage.show();
    QTest::mouseClick(logoPage.picker()->emptyFrame(), Qt::LeftButton);
    save(&logoPage, QStringLiteral("logo"));
    PrintStampScreen stampPage(QStringLiteral("0"));
    stampPage.resize(900, 520);
    stampPage.show();
    save(&stampPage, QStringLiteral("stamp_empty"));
    QTest::mouseClick(stampPage.picker()->emptyFrame(), Qt::LeftButton);
    PickImage::setFileSelector(nullptr);
    PrintSignatureScreen signaturePage(QStringLiteral("0"));
    signaturePage.resize(900, 560);
    signaturePage.show();
    SignaturePad *pad = signaturePage.pad();
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, pad->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(pad, &e);
    };
    // A wavy stroke of 61 moves: x runs from 200 to 560 in steps of 6, and y = 200 + 50 sin(i/5) -
    // 0.8 i. The last point is (560, about 177).
    send(QEvent::MouseButtonPress, {200, 220}, Qt::LeftButton);
    for (int i = 0; i <= 60; ++i)
        send(QEvent::MouseMove, {200 + i * 6.0, 200 + 50 * std::sin(i / 5.0) - i * 0.8}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {560, 170}, Qt::NoButton);
    save(&signaturePage, QStringLiteral("signature"));
    // Submitting stores the signature, so the reports below print it.
    signaturePage.submit();

    // Each category gets its own invoice group and invoice, named after it, so no iteration adds a
    // duplicate id. Cheque categories print cg1, settlement prints cg1 together with its invoice
    // group, and invoice categories print only the invoice group.
    for (const char *category : {"check_group", "check_group_list", "invoice_group", "invoice_group_list", "settlement"}) {
        SCOPED_TRACE(category);
        addInvoiceGroup(QStringLiteral("ig-%1").arg(QLatin1String(category)), QStringLiteral("فاکتورها"));
        addInvoice(QStringLiteral("ig-%1").arg(QLatin1String(category)), QStringLiteral("i-%1").arg(QLatin1String(category)), 2000000, day(3), 10);
        TemplateController *c = controller();
        c->templateCategory = QLatin1String(category);
        c->loadTemplates();
        ASSERT_FALSE(c->templates.empty());
        c->selectTemplate(c->templates.front());
        const QString inv = QStringLiteral("ig-%1").arg(QLatin1String(category));
        c->ids = QString(category).startsWith("check") ? QStringList{QStringLiteral("cg1")}
                 : QString(category) == "settlement"   ? QStringList{QStringLiteral("cg1"), inv}
                                                        : QStringList{inv};
        // Any category other than settlement gets an empty custom object, so settlement data never
        // carries into another category.
        c->custom = QString(category) == "settlement" ? TemplateDataModel::settlement("cg1", inv, 2, 15000, 4).custom
                                                      : nlohmann::ordered_json::object();
        const auto view = renderAndLoad({800, 700}); // with the pictures set above
        // The bundled fonts, then the compositor's first frame of the page.
        auto fonts = std::make_shared<QString>();
        auto asking = std::make_shared<bool>(false);
        EXPECT_TRUE(waitUntil([&] {
            if (!*asking) {
                *asking = true;
                view->runScript(QStringLiteral("document.fonts.status"), [fonts, asking](const QVariant &v) {
                    *fonts = v.toString();
                    *asking = false;
                });
            }
            return *fonts == QLatin1String("loaded");
        }));
        // Waits up to 5 s for the compositor's first frame. The result is not checked, so a blank
        // picture is still saved.
        waitUntil([&] { return !isBlank(view->grab().toImage()); }, 5000);
        save(view.get(), QStringLiteral("report_%1").arg(QLatin1String(category)));
        // Only the check_group report is also printed to a PDF per look.
        if (QLatin1String(category) == QLatin1String("check_group")) {
            const Look l = GetParam();
            // A printed page to look at (pdftoppm turns it into a picture).
            ASSERT_TRUE(await(view->printToPdf(QString("%1/print_report_%2_%3.pdf").arg(dir, l.lang, l.light ? "light" : "dark"))));
        }
    }
    // The preview while its report renders and loads.
    {
        // Grabs the preview while its loading panel is still up. It then waits for the render and
        // for the panel to hide before the block ends and the screen is destroyed.
        chooseChequeReport({QStringLiteral("cg1")});
        WebViewScreen preview(controller());
        preview.resize(900, 600);
        preview.show();
        EXPECT_TRUE(preview.loadingPanel()->isVisible());
        save(&preview, QStringLiteral("preview_loading"));
        QSignalSpy rendered(&preview, &WebViewScreen::rendered);
        ASSERT_TRUE(rendered.wait(30000));
        waitUntil([&] { return !preview.loadingPanel()->isVisible(); }, 30000);
    }
    // The same page in each print face, once per language.
    if (!GetParam().light)
        return;
    TemplateController *c = chooseChequeReport({QStringLiteral("cg1")});
    // Clears the custom data that the settlement iteration left on the shared controller.
    c->custom = nlohmann::ordered_json::object();
    for (const char *font : {"iranyekan", "iransans", "bnazanin", "titr"}) {
        KorvelGlobal::instance()->setPrintFont(QLatin1String(font));
        const auto view = renderAndLoad({800, 700});
        // Each face is printed to print_font_<font>_<lang>.pdf.
        ASSERT_TRUE(await(view->printToPdf(QString("%1/print_font_%2_%3.pdf").arg(dir, QLatin1String(font), GetParam().lang))));
    }
}

// Four looks, named by the generator as "fa_light", "fa_dark", "en_light" and "en_dark" in the
// test names.
INSTANTIATE_TEST_SUITE_P(Looks, PrintGallery,
                         ::testing::Values(Look{"fa", true}, Look{"fa", false}, Look{"en", true}, Look{"en", false}),
                         [](const ::testing::TestParamInfo<Look> &info) {
                             return std::string(info.param.lang) + (info.param.light ? "_light" : "_dark");
                         });

} // namespace
} // namespace korvel::test

namespace korvel::test {
namespace {

class AdvancedPrintSettingsTest : public GroupDaoTest {
protected:
    // Reads the stored print record back from the repository, so each check sees what was actually
    // written.
    ReportPrintConfig stored() { return PrintSettingRepository().getConfig().value()->second; }
};

TEST_F(AdvancedPrintSettingsTest, EveryEditWritesTheWholeRecordAtOnce)
{
    // Building the page creates the default row, and the count of one at the end shows that later
    // edits update that row rather than adding new ones.
    AdvancedPrintSettings page; // a workspace without a row gets the default one
    EXPECT_EQ(count(QStringLiteral("PrintConfig")), 1);
    PrintSettingController *c = page.controller();
    ASSERT_TRUE(c->config.has_value());
    EXPECT_NE(page.findChild<QWidget *>(QStringLiteral("printProfileTwo")), nullptr);

    PrintProfileSettings second(QStringLiteral("1"), QStringLiteral("Print Profile 2"), c);
    auto *nickname = second.findChild<AppTextField *>(QStringLiteral("profileName"));
    ASSERT_NE(nickname, nullptr);
    EXPECT_EQ(nickname->text(), QStringLiteral("پروفایل دو"));
    // onProfileChanged applies the given transform to one profile and stores the record. Only
    // profile 1's header is cleared; profile 0 keeps its own.
    c->onProfileChanged(QStringLiteral("1"), [](const PrintBusinessProfile &p) { return p.copyWith({.header = QString()}); });
    EXPECT_TRUE(stored().profiles.at(1).header.isEmpty());
    EXPECT_EQ(stored().profiles.at(0).header, QStringLiteral("عبارت دلخواه شما"));

    PrintPaymentSettingsScreen payment(QStringLiteral("0"), c);
    ASSERT_NE(payment.findChild<AppTextField *>(QStringLiteral("line3")), nullptr);
    c->onProfileChanged(QStringLiteral("0"), [](const PrintBusinessProfile &p) {
        // The third argument of the payment's copyWith sets line3, which is stored as "IR00".
        return p.copyWith({.payment = p.payment.copyWith({}, {}, QStringLiteral("IR00"))});
    });
    EXPECT_EQ(stored().profiles.at(0).payment.line3, QStringLiteral("IR00"));

    // Turning the time off and changing the font size are each written to the stored record
    // straight away.
    c->setHasTime(false);
    EXPECT_FALSE(stored().hasTime);
    c->setFontSize(ReportFontSize::large);
    EXPECT_EQ(stored().fontConfig.size, ReportFontSize::large);
    EXPECT_EQ(count(QStringLiteral("PrintConfig")), 1);
}

} // namespace
} // namespace korvel::test
