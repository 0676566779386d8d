// The import/export page and the two import sheets: the page is home page 4, exports land in
// Downloads, the sample workbooks import back in the language they were written in, a refused
// workbook keeps the sheet open with the reader's error, a stored one closes it and raises the
// import revision.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "_core/scaffold/current_index.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/modal_route.h"
#include "excel/excel_config.h"
#include "excel/excel_group_exchange.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "home/home_screen.h"
#include "import_export/import_excel_bottom_sheet.h"
#include "import_export/import_export_screen.h"
#include "import_export/korvel_excel_import_handler.h"
#include "media_store/uuid_utils.h"
#include "platform/file_selector_channel.h"
#include "support/temp_home.h"
#include "core/database/dao/group_fixture.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// Answers the import handler's file dialog with path, or with nothing, as a cancelled dialog
// would; it counts the calls and keeps the filters and start folder of the last one for checks.
class ChosenFile : public platform::FileSelectorChannel {
public:
    std::optional<QString> openFile(const QString &, const QList<platform::FileTypeFilter> &filters,
                                    const QString &initialFolder) override
    {
        ++asked;
        lastFilters = filters;
        lastFolder = initialFolder;
        return path;
    }
    std::optional<QString> path;
    int asked = 0;
    QList<platform::FileTypeFilter> lastFilters;
    QString lastFolder;
};

// Builds on the group database fixture, whose helpers add groups and cheques and count table rows;
// the language varies only through the subclass below.
class ImportExportScreenTest : public GroupDaoTest, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override
    {
        // The database fixture comes up first, then locale and strings are set to lang() before
        // the screen is built, so its texts appear in that language.
        GroupDaoTest::SetUp();
        KorvelGlobal::instance()->setAppLocale(lang());
        S::load(QString(lang()));
        // From here on, file dialogs opened by imports go to chooser.
        KorvelExcelImportHandler::setFileSelector(&chooser);
        screen = std::make_unique<ImportExportScreen>();
        screen->resize(1000, 800);
        screen->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The screen and its queued deletions are gone before the file selector is unset and the
        // database fixture is torn down; English is then restored for later tests.
        screen.reset();
        QApplication::processEvents();
        KorvelExcelImportHandler::setFileSelector(nullptr);
        KorvelGlobal::instance()->setAppLocale("en");
        S::load(QStringLiteral("en"));
        GroupDaoTest::TearDown();
    }
    virtual const char *lang() const { return "en"; }
    // Returns the texts of the currently visible toasts of one kind.
    QStringList toasts(ToastKind kind)
    {
        QStringList out;
        for (auto *t : KorvelToast::visibleToasts(screen.get()))
            if (t->kind() == kind)
                out << t->text();
        return out;
    }
    // Clicks a tile and returns the top modal's content as an import sheet; returns null if
    // nothing opened or the content is something else.
    ImportExcelBottomSheet *openSheet(int tile)
    {
        QTest::mouseClick(screen->tile(tile), Qt::LeftButton);
        QApplication::processEvents();
        const auto routes = ModalRoute::openRoutes(screen.get());
        return routes.isEmpty() ? nullptr : qobject_cast<ImportExcelBottomSheet *>(routes.back()->content());
    }
    // Downloads inside the temporary home, where exports and samples land.
    QString downloads() const { return home.path() + "/Downloads"; }
    // The export's saved dialog is told apart from other modals by its object name.
    ModalRoute *savedDialog() const
    {
        for (ModalRoute *route : ModalRoute::openRoutes(screen.get()))
            if (route->content()->objectName() == "downloadSavedDialog")
                return route;
        return nullptr;
    }
    // Closes the "saved to Downloads" dialog an export opens over a shown page once the copy is
    // complete, and returns the path it names.
    QString closeSavedDialog()
    {
        // QTRY_VERIFY returns from its enclosing function when the wait fails, so it runs in a
        // void lambda; the null check after it covers that case and yields an empty path.
        [&] { QTRY_VERIFY(savedDialog() != nullptr); }();
        ModalRoute *dialog = savedDialog();
        if (!dialog)
            return {};
        auto *path = dialog->content()->findChild<QLabel *>("savedPath");
        const QString saved = path ? path->text() : QString();
        dialog->close();
        QApplication::processEvents();
        return saved;
    }

    // Declared before screen, so it is destroyed after it.
    TempHome home;
    ChosenFile chooser;
    std::unique_ptr<ImportExportScreen> screen;
    // Scratch folder for workbooks made within a test.
    QTemporaryDir files;
};

class ImportExportInLanguage : public ImportExportScreenTest {
protected:
    // lang() is virtual and SetUp runs after construction, so this override is the one SetUp sees.
    const char *lang() const override { return GetParam(); }
};

} // namespace

TEST_F(ImportExportScreenTest, TheHomePageFourIsTheImportExportPage)
{
    // Home page 4 must show the import/export screen; the shared index is reset to 0 afterwards.
    currentIndex().set(4);
    HomeScreen home;
    ASSERT_NE(home.page(), nullptr);
    EXPECT_NE(home.page()->findChild<ImportExportScreen *>(), nullptr);
    currentIndex().set(0);
    // Labels in tile order 0 to 3, in the English that SetUp loaded.
    const QStringList labels = {screen->tile(0)->label(), screen->tile(1)->label(), screen->tile(2)->label(),
                                screen->tile(3)->label()};
    EXPECT_EQ(labels, QStringList({"Export Cheque List to XLS", "Export Invoice List to XLS",
                                   "Import Invoice List from Excel", "Import Cheques from Excel"}));
}

TEST_F(ImportExportScreenTest, ExportWithoutGroupsWarnsAndWithGroupsLandsInDownloadsUnderAFreeName)
{
    QTest::mouseClick(screen->tile(0), Qt::LeftButton);
    // With no cheque groups, the export stops with a warning toast.
    EXPECT_EQ(toasts(ToastKind::warning), QStringList{"No cheques have been registered"});

    addChequeGroup("g", "G");
    addCheque("g", "c1", 1000, day(3));
    // The expected name comes from the language and the current time; the second export finds the
    // first file already there and adds (1).
    const QString base = ExcelGroupExporter::chequeBaseName("en", UtcTimestamp::nowMs());
    for (const QString &name : {base + ".xlsx", base + "(1).xlsx"}) {
        QTest::mouseClick(screen->tile(0), Qt::LeftButton);
        // Each export waits for its dialog, so the file is complete before the check.
        closeSavedDialog();
        EXPECT_TRUE(QFile::exists(downloads() + "/" + name)) << name.toStdString();
    }
}

TEST_P(ImportExportInLanguage, SampleWorkbooksImportBackAndCloseTheSheet)
{
    // Tile 3 opens the cheque sheet and tile 2 the invoice sheet; kind() tells which, and the
    // sample name follows from it.
    for (int tile : {3, 2}) {
        ImportExcelBottomSheet *sheet = openSheet(tile);
        ASSERT_NE(sheet, nullptr);
        const bool cheques = sheet->kind() == ImportExcelBottomSheet::Kind::cheques;
        const QString sample = downloads() + (cheques ? "/Example_Check_Group.xlsx" : "/Example_Invoice_Group.xlsx");
        QTest::mouseClick(sheet->sampleTile(), Qt::LeftButton);
        // The dialog names the file once it is in Downloads whole; the file's mere existence says
        // nothing about its being complete.
        ASSERT_EQ(closeSavedDialog(), sample);

        QSignalSpy cheque(&ImportedGroupsRevision::instance(), &ImportedGroupsRevision::chequeGroupsChanged);
        QSignalSpy factor(&ImportedGroupsRevision::instance(), &ImportedGroupsRevision::factorGroupsChanged);
        chooser.path = sample;
        // Toasts from earlier rounds stay visible, so only those after this count are compared.
        const int successesBefore = toasts(ToastKind::success).size();
        QTest::mouseClick(sheet->selectFileButton(), Qt::LeftButton);
        QApplication::processEvents();
        // The dialog asks for xlsx files only and starts in Downloads.
        EXPECT_EQ(chooser.lastFilters.value(0).extensions, QStringList{"xlsx"});
        EXPECT_EQ(chooser.lastFolder, downloads()); // where the sample and the exports went
        EXPECT_TRUE(toasts(ToastKind::error).isEmpty()) << toasts(ToastKind::error).join("|").toStdString();
        const QStringList successes = toasts(ToastKind::success).mid(successesBefore);
        EXPECT_EQ(successes, QStringList{S::current().excelImportSuccess()});
        // Each import raises the revision signal of its own kind once and leaves the other
        // untouched.
        EXPECT_EQ(cheque.count(), cheques ? 1 : 0);
        EXPECT_EQ(factor.count(), cheques ? 0 : 1);
        EXPECT_TRUE(ModalRoute::openRoutes(screen.get()).isEmpty()); // the sheet closed
    }
    // Totals from the two sample workbooks after both rounds: 4 cheque rows and 3 invoice rows,
    // one of them monthly.
    EXPECT_EQ(count("CheckDetails"), 4);
    EXPECT_EQ(count("InvoiceDetails"), 3);
    EXPECT_EQ(count("InvoiceDetails", "settlement_type = 'monthly'"), 1);
}

TEST_P(ImportExportInLanguage, AnExportedLedgerImportsBackAsItsGroups)
{
    // Two groups and three cheques, one with a fractional amount, exported as one ledger through
    // tile 0.
    addChequeGroup("a", "Shop", [](auto &g) { g.payee = QString("Sara"); });
    addCheque("a", "a1", 1000.5, day(3));
    addChequeGroup("b", "Rent", [](auto &g) { g.colorId = ColorTagType::green; });
    addCheque("b", "b1", 2000, day(5));
    addCheque("b", "b2", 3000, day(9));
    QTest::mouseClick(screen->tile(0), Qt::LeftButton);
    const QString exported = closeSavedDialog();
    ASSERT_TRUE(exported.endsWith(".xlsx")) << exported.toStdString();

    ImportExcelBottomSheet *sheet = openSheet(3);
    ASSERT_NE(sheet, nullptr);
    chooser.path = exported;
    QTest::mouseClick(sheet->selectFileButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(toasts(ToastKind::error).isEmpty()) << toasts(ToastKind::error).join("|").toStdString();
    // One success toast for the whole ledger, even though it holds two groups.
    EXPECT_EQ(toasts(ToastKind::success), QStringList{S::current().excelImportSuccess()}); // once for the ledger
    // Each group comes back marked as imported from Excel, keeping its payee or colour.
    EXPECT_EQ(count("CheckGroups", "imported_from = 'excel' AND name = 'Shop' AND payee = 'Sara'"), 1);
    EXPECT_EQ(count("CheckGroups", "imported_from = 'excel' AND name = 'Rent' AND color_id = 'green'"), 1);
    // Six cheque rows: the three added above plus the three imported.
    EXPECT_EQ(count("CheckDetails"), 6);
}

INSTANTIATE_TEST_SUITE_P(Languages, ImportExportInLanguage, ::testing::Values("fa", "en"));

TEST_F(ImportExportScreenTest, ARefusedWorkbookKeepsTheSheetOpenAndStoresNothing)
{
    ImportExcelBottomSheet *sheet = openSheet(3);
    ASSERT_NE(sheet, nullptr);
    // Cancelled dialog: nothing happens.
    chooser.path.reset();
    QTest::mouseClick(sheet->selectFileButton(), Qt::LeftButton);
    EXPECT_EQ(chooser.asked, 1);
    EXPECT_TRUE(toasts(ToastKind::error).isEmpty());

    // A file named .xlsx whose content is not a readable workbook.
    const QString bad = files.filePath("bad.xlsx");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("PK\x03\x04 truncated");
    f.close();
    chooser.path = bad;
    QTest::mouseClick(sheet->selectFileButton(), Qt::LeftButton);
    // The reader's error text is shown, the sheet stays open and no group is stored.
    EXPECT_EQ(toasts(ToastKind::error), QStringList{ExcelConfig::readErrorText});
    EXPECT_EQ(ModalRoute::openRoutes(screen.get()).size(), 1);
    EXPECT_EQ(count("CheckGroups"), 0);
}

TEST_F(ImportExportScreenTest, TheSampleIsWrittenInAFolderOfItsOwnNotUnderASharedTemporaryName)
{
    // Another run of the program (or another test program) holding the shared temporary folder's
    // sample name must not matter: each run writes into its own folder and leaves nothing there.
    QTemporaryDir temp;
    // TMPDIR is saved so it can be restored after the test, set or unset as it was before.
    const bool wasSet = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toUtf8());
    // A folder bearing the sample's name in the temporary folder blocks that name for anything
    // writing there directly.
    ASSERT_TRUE(QDir(temp.path()).mkdir("Example_Check_Group.xlsx"));
    ImportExcelBottomSheet *sheet = openSheet(3);
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->sampleTile(), Qt::LeftButton);
    const QString saved = closeSavedDialog();
    // The sample still reaches Downloads, with no error.
    EXPECT_EQ(saved, downloads() + "/Example_Check_Group.xlsx");
    EXPECT_TRUE(toasts(ToastKind::error).isEmpty());
    // The run's folder goes once the copy is done.
    const auto left = [&] { return QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); };
    // Once the copy is done, only the blocking folder remains, because the run's own folder has
    // been removed.
    QTRY_VERIFY(left() == QStringList{"Example_Check_Group.xlsx"});
    if (wasSet)
        qputenv("TMPDIR", previous);
    else
        qunsetenv("TMPDIR");
    // Downloads holds only the sample.
    EXPECT_EQ(QDir(downloads()).entryList(QDir::Files | QDir::Hidden), QStringList{"Example_Check_Group.xlsx"});
}

TEST_P(ImportExportInLanguage, TheImportHelpSpeaksOfAFileOnThisComputer)
{
    for (int tile : {3, 2}) {
        ImportExcelBottomSheet *sheet = openSheet(tile);
        ASSERT_NE(sheet, nullptr);
        QStringList texts;
        for (auto *text : sheet->findChildren<AppText *>())
            texts << text->text();
        // All of the sheet's texts are joined so they can be searched at once.
        const QString all = texts.join('\n');
        EXPECT_TRUE(all.contains(S::current().downloadsFolderHint()));
        // Neither listed word appears, ignoring case.
        for (const char *phone : {"phone", "گوشی"})
            EXPECT_FALSE(all.contains(QString::fromUtf8(phone), Qt::CaseInsensitive)) << all.toStdString();
        // The sheet is closed before the next tile opens its own.
        ModalRoute::openRoutes(screen.get()).back()->close();
        QApplication::processEvents();
    }
}
