// Media naming rules and the reading of stored media paths.
#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include "media_store/media_path.h"
#include "media_store/media_paths.h"
#include "media_store/media_repo.h"
#include "media_store/uuid_utils.h"
#include "database/app_database.h"
#include "support/temp_home.h"

using namespace korvel;

TEST(MediaPathTest, ExtensionsAreNormalisedWithoutMapping)
{
    // Extensions are lowercased and trimmed, cut at ? or #, stripped of extra dots and of
    // characters such as < and >, and given one leading dot; an empty result becomes .jpg, and
    // .JPEG stays .jpeg rather than becoming .jpg.
    const std::pair<const char *, const char *> cases[] = {
        {".JPEG", ".jpeg"}, {".JPG", ".jpg"},   {"", ".jpg"},       {".png?size=2", ".png"},
        {"png#frag", ".png"}, {"  .WebP  ", ".webp"}, {"...gif..", ".gif"}, {".p<n>g", ".png"},
        {".", ".jpg"},      {"?x", ".jpg"},
    };
    for (const auto &[in, out] : cases) {
        EXPECT_EQ(MediaPath::normalizeExtension(in), out) << in;
        // Normalising twice gives the same text, so an already normalised extension is left as it
        // is.
        EXPECT_EQ(MediaPath::normalizeExtension(MediaPath::normalizeExtension(in)), out) << in;
    }
    // extensionOf keeps the original case, splits on backslashes too, and gives nothing for a name
    // whose only dot leads it or for a dot that sits only in a folder name.
    EXPECT_EQ(MediaPath::extensionOf("C:\\pics\\Scan.JPEG"), ".JPEG");
    EXPECT_EQ(MediaPath::extensionOf("/pics/noext"), "");
    EXPECT_EQ(MediaPath::extensionOf("/pics/.hidden"), "");
    EXPECT_EQ(MediaPath::extensionOf("/pics.d/file"), "");
}

TEST(MediaPathTest, FolderComponentsAreSanitisedAndKeptInsideTheRoot)
{
    // Colons and wildcards become underscores, trailing dots and spaces go, a name made only of
    // dots becomes _, and reserved device names such as con and LPT9 get a trailing _, while COM10
    // gets none.
    const std::pair<const char *, const char *> components[] = {
        {" a:b ", "a_b"}, {"name. . ", "name"}, {"con", "con_"}, {"LPT9", "LPT9_"}, {"COM10", "COM10"},
        {"...", "_"},     {"a*?", "a__"},
    };
    for (const auto &[in, out] : components)
        EXPECT_EQ(MediaPath::sanitizeComponent(in), out) << in;

    const QString root = "/data/ws";
    EXPECT_EQ(MediaPath::resolveFolder(root), "/data/ws/images");
    // Parent steps are dropped rather than followed: ../../x stays x under the root and a/../b
    // becomes a/b; when nothing usable remains the call throws.
    EXPECT_EQ(MediaPath::resolveFolder(root, "../../x"), "/data/ws/x");
    EXPECT_EQ(MediaPath::resolveFolder(root, "a/../b"), "/data/ws/a/b");
    EXPECT_THROW(MediaPath::resolveFolder(root, " ../ . /"), std::invalid_argument);
    // With no folder given the file goes under images, named by the uuid plus the extension.
    EXPECT_EQ(MediaPath::resolveFilePath(root, ".png", "u-1"), "/data/ws/images/u-1.png");
    EXPECT_EQ(MediaPath::buildFileName("u-1", ".JPEG"), "u-1.jpeg");
}

TEST(MediaPathTest, MimeTypesComeFromTheExtension)
{
    const std::pair<const char *, const char *> cases[] = {
        {".png", "image/png"}, {".PNG", "image/png"}, {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"},
        {".webp", "image/webp"}, {".pdf", "application/pdf"}, {".mjs", "text/javascript"}, {".xyz", "image/jpeg"},
        {"", "image/jpeg"},
    };
    // The lookup ignores case and falls back to image/jpeg for an unknown or empty extension.
    for (const auto &[ext, mime] : cases)
        EXPECT_EQ(AppFileUtils::mimeTypeFromExtension(ext), mime) << ext;
}

TEST(UuidUtilsTest, GeneratesDistinctVersionFourUuids)
{
    // The third group must start with the version digit 4 and the fourth with a variant digit from
    // 8 to b.
    static const QRegularExpression shape("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString uuid = UuidUtils::generate();
        EXPECT_TRUE(shape.match(uuid).hasMatch()) << uuid.toStdString();
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 200);
    std::array<quint8, 16> ones;
    ones.fill(0xff);
    // All-ones bytes show the version and variant bits being forced: byte six's high nibble
    // becomes 4, giving 4fff, and byte eight's top two bits become 10, giving bf.
    EXPECT_EQ(UuidUtils::fromBytes(ones), "ffffffff-ffff-4fff-bfff-ffffffffffff");
}

TEST(MediaPathsTest, RelativeFormIsTheLastTwoSegments)
{
    // Backslashes count as separators, empty segments and outer spaces are dropped, and a lone
    // segment is kept as it is; a path with no segment, or no path at all, gives nothing.
    const std::pair<std::optional<QString>, std::optional<QString>> cases[] = {
        {QString("D:\\old\\workspaces\\W-1\\images\\a.png"), QString("images/a.png")},
        {QString("images/a.png"), QString("images/a.png")},
        {QString("a.png"), QString("a.png")},
        {QString(" /x//images/b.jpg "), QString("images/b.jpg")},
        {QString("///"), std::nullopt},
        {QString("   "), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(MediaPaths::mediaRelativePath(in), out) << in.value_or("<none>").toStdString();
}

// One stored path, paired with the path under the workspace root it must resolve to.
struct ResolveCase {
    const char *name;
    const char *stored;
    const char *underRoot; // expected path under the media root, "" for none
};

class MediaResolveTest : public ::testing::TestWithParam<ResolveCase> {
protected:
    void SetUp() override
    {
        root = home.dataHome() + "/korvel/workspaces/W-a-00000001";
        AppDatabase::setWorkspaceMediaDir(root + "/images");
    }
    test::TempHome home;
    QString root;
};

TEST_P(MediaResolveTest, StoredPathsResolveOnlyInsideTheImagesFolder)
{
    const ResolveCase &c = GetParam();
    const auto resolved = MediaPaths::resolve(QString(c.stored));
    // Unlike mediaRelativePath, resolve accepts only paths whose second-to-last segment is images:
    // a single segment, another folder, or . and .. as the file name all give nothing.
    if (QString(c.underRoot).isEmpty()) {
        EXPECT_FALSE(resolved.has_value()) << resolved.value_or("").toStdString();
    } else {
        EXPECT_EQ(resolved, root + "/" + c.underRoot);
        EXPECT_TRUE(QDir(root).exists()); // the root is made on demand
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MediaResolveTest,
    ::testing::Values(ResolveCase{"otherComputer", "D:\\old\\workspaces\\W-1\\images\\a.png", "images/a.png"},
                      ResolveCase{"relative", "images/a.png", "images/a.png"},
                      ResolveCase{"singleSegment", "a.png", ""},
                      ResolveCase{"otherFolder", "/x/secrets/a.png", ""},
                      ResolveCase{"parentEscape", "/x/../passwd", ""},
                      ResolveCase{"dotDotFile", "images/..", ""},
                      ResolveCase{"dotFile", "images/.", ""},
                      ResolveCase{"separatorsOnly", "\\\\", ""}),
    [](const auto &info) { return std::string(info.param.name); });
