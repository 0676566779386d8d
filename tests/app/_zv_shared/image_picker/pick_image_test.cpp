// PickImage driven by clicks with a scripted file chooser.
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <gtest/gtest.h>

#include "_zv_shared/image_picker/pick_image.h"
#include "_zv_shared/image_picker/media_thumbnail.h"
#include "_zv_shared/widgets/app_button.h"
#include "platform/file_selector_channel.h"

using namespace korvel;

namespace {

// A FileSelectorChannel that returns queued answers in order. It counts each open and keeps the
// filters of the last call, so tests can check what PickImage asked the chooser for.
class ScriptedChooser : public platform::FileSelectorChannel {
public:
    // Each openFile call takes the front answer, and std::nullopt stands for a cancelled dialog. A
    // test must queue one answer for every open it expects, because front() on an empty deque is
    // undefined.
    std::deque<std::optional<QString>> answers;
    QList<platform::FileTypeFilter> lastFilters;
    int opened = 0;
    std::optional<QString> openFile(const QString &, const QList<platform::FileTypeFilter> &filters,
                                    const QString &) override
    {
        ++opened;
        lastFilters = filters;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};

// Each test gets a real 40x20 blue PNG in a fresh temporary directory and the scripted chooser.
// reports collects every value PickImage hands to its callback, in call order.
struct PickImageTest : ::testing::Test {
    QTemporaryDir dir;
    ScriptedChooser chooser;
    QString png;
    std::vector<std::optional<QString>> reports;
    void SetUp() override
    {
        png = dir.filePath("photo.png");
        QImage img(40, 20, QImage::Format_RGB32);
        img.fill(Qt::blue);
        ASSERT_TRUE(img.save(png));
        // The file selector is static, shared by every PickImage. TearDown sets it back to nullptr
        // so it never outlives the fixture's chooser member.
        PickImage::setFileSelector(&chooser);
    }
    void TearDown() override { PickImage::setFileSelector(nullptr); }
    std::unique_ptr<PickImage> make(std::optional<QString> initial = std::nullopt)
    {
        // Each report is a path after a choice, or nullopt after a delete; an initial path alone
        // reports nothing.
        auto w = std::make_unique<PickImage>(initial, [this](const auto &f) { reports.push_back(f); }, "Attach Image");
        w->resize(400, 300);
        // Sized and shown so that isVisible checks and QTest clicks work on real geometry.
        w->show();
        return w;
    }
};

} // namespace

TEST_F(PickImageTest, ChoosingShowsTheImageWithBothButtonsAndReportsOnce)
{
    auto w = make();
    EXPECT_TRUE(w->emptyFrame()->isVisible());
    chooser.answers = {png};
    QTest::mouseClick(w->emptyFrame(), Qt::LeftButton);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], png);
    EXPECT_FALSE(w->emptyFrame()->isVisible());
    EXPECT_TRUE(w->editButton()->isVisible());
    EXPECT_TRUE(w->deleteButton()->isVisible());
    EXPECT_FALSE(w->imageView()->pixmap().isNull());
    // One filter only: the chooser is offered images, so the PDF in the next test has to be typed
    // past it.
    ASSERT_EQ(chooser.lastFilters.size(), 1);
    EXPECT_EQ(chooser.lastFilters[0].label, "Images");
    EXPECT_EQ(chooser.lastFilters[0].extensions,
              QStringList({"jpg", "jpeg", "png", "bmp", "webp", "gif", "tif", "tiff", "apng"}));
}

// A chosen document (typed into the chooser past its filter) is kept and shown as a file tile;
// choosing a picture again brings the picture back.
TEST_F(PickImageTest, AChosenDocumentShowsAsAFileTile)
{
    const QString pdf = dir.filePath("invoice.pdf");
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4\n");
    f.close();
    auto w = make();
    // Two answers are queued: the click on the empty frame takes the PDF, and the later edit click
    // takes the PNG.
    chooser.answers = {pdf, png};
    QTest::mouseClick(w->emptyFrame(), Qt::LeftButton);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], pdf);
    auto *tile = qobject_cast<AttachmentFileTile *>(w->fileTile());
    ASSERT_TRUE(tile);
    EXPECT_TRUE(tile->isVisible());
    EXPECT_FALSE(w->imageView()->isVisible());
    EXPECT_EQ(tile->typeText(), "PDF");
    QTest::mouseClick(w->editButton(), Qt::LeftButton);
    // Choosing a picture drops the tile altogether, so fileTile() returns nullptr rather than a
    // hidden tile.
    EXPECT_EQ(w->fileTile(), nullptr);
    EXPECT_TRUE(w->imageView()->isVisible());
}

TEST_F(PickImageTest, EditThenCancelKeepsTheImageAndDeleteReportsNothing)
{
    // Starting from a path shows the image at once without a report.
    auto w = make(png);
    EXPECT_TRUE(w->isShowingImage());
    chooser.answers = {std::nullopt};
    // A cancelled edit opens the chooser once but leaves the image and reports as they were.
    QTest::mouseClick(w->editButton(), Qt::LeftButton);
    EXPECT_EQ(chooser.opened, 1);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(w->image(), png);

    QTest::mouseClick(w->deleteButton(), Qt::LeftButton);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(reports[0].has_value());
    EXPECT_TRUE(w->emptyFrame()->isVisible());
    EXPECT_FALSE(w->isShowingImage());
}

TEST_F(PickImageTest, PreviewTakesItsSourceFromThePath)
{
    struct Case { QString path; bool isFile; const char *source; };
    // The scheme decides before the flag: both URLs give "network" whether isFile is true or
    // false. A local path gives "file" only with isFile true and "asset" otherwise; every view is
    // 300x300.
    for (const Case &c : {Case{"https://127.0.0.1:1/x.png", true, "network"},
                          Case{"http://127.0.0.1:1/x.png", false, "network"},
                          Case{png, true, "file"}, Case{"assets/images/none.png", false, "asset"}}) {
        std::unique_ptr<QWidget> content(ImagePreview::buildContent(c.path, c.isFile));
        auto *view = content->findChild<QWidget *>("previewImage");
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->property("source").toString(), c.source) << c.path.toStdString();
        EXPECT_EQ(view->size(), QSize(300, 300));
    }
    std::unique_ptr<QWidget> file(ImagePreview::buildContent(png, true));
    // Only the file case is checked for pixels, since it points at the PNG written in SetUp.
    EXPECT_FALSE(static_cast<CoverImageView *>(file->findChild<QWidget *>("previewImage"))->pixmap().isNull());
}
