// The program's own icon: every hicolor size rendered by the build, drawn (not blank), taken as
// the window icon, copied into the user's icon theme and named by the desktop entry.
#include <QDir>
#include <QPixmap>
#include <algorithm>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app_icon.h"
#include "url_scheme_registrar.h"

namespace korvel::runner {
namespace {

const int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

QString builtTheme() { return QStringLiteral(KORVEL_DATA_DIR) + QStringLiteral("/icons/hicolor"); }

TEST(AppIconTest, EverySizeIsRenderedAndDrawn)
{
    for (const int size : kSizes) {
        const QImage image(QStringLiteral("%1/%2x%2/apps/korvel.png").arg(builtTheme()).arg(size));
        ASSERT_FALSE(image.isNull()) << size;
        EXPECT_EQ(image.size(), QSize(size, size));
        // The rounded tile fills the middle; the corners stay clear for the desktop's background.
        EXPECT_GT(qAlpha(image.pixel(size / 2, size / 2)), 200) << size;
        EXPECT_LT(qAlpha(image.pixel(0, 0)), 40) << size;
    }
    EXPECT_TRUE(QFile::exists(builtTheme() + QStringLiteral("/scalable/apps/korvel.svg")));
}

TEST(AppIconTest, TheWindowIconHoldsTheSizes)
{
    const QIcon icon = AppIcon::load(QStringLiteral(KORVEL_DATA_DIR));
    ASSERT_FALSE(icon.isNull());
    // Every size up to the window icon's largest, decoded; the larger ones stay in the theme.
    QList<QSize> expected;
    for (const int size : kSizes)
        if (size <= AppIcon::kLargestWindowIconSize)
            expected << QSize(size, size);
    QList<QSize> sizes = icon.availableSizes();
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    EXPECT_EQ(sizes, expected);
    EXPECT_GT(qAlpha(icon.pixmap(QSize(48, 48)).toImage().pixel(24, 24)), 200) << "the 48 pixel size is drawn";
    EXPECT_TRUE(AppIcon::load(QStringLiteral("/nonexistent")).isNull());
}

TEST(AppIconTest, InstalledIntoTheUsersThemeAndNamedByTheDesktopEntry)
{
    QTemporaryDir dataHome;
    ASSERT_TRUE(AppIcon::installForUser(QStringLiteral(KORVEL_DATA_DIR), dataHome.path()));
    for (const int size : kSizes)
        EXPECT_TRUE(QFile::exists(QStringLiteral("%1/icons/hicolor/%2x%2/apps/korvel.png").arg(dataHome.path()).arg(size)));
    EXPECT_TRUE(QFile::exists(dataHome.path() + QStringLiteral("/icons/hicolor/scalable/apps/korvel.svg")));
    // A stale copy is replaced; a second run with nothing to do succeeds.
    const QString stale = dataHome.path() + QStringLiteral("/icons/hicolor/48x48/apps/korvel.png");
    QFile f(stale);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("old");
    f.close();
    ASSERT_TRUE(AppIcon::installForUser(QStringLiteral(KORVEL_DATA_DIR), dataHome.path()));
    EXPECT_FALSE(QImage(stale).isNull());

    EXPECT_TRUE(UrlSchemeRegistrar::desktopEntry(QStringLiteral("/opt/korvel/korvel"), QStringLiteral("korvel"))
                    .contains(QStringLiteral("\nIcon=") + AppIcon::name() + QLatin1Char('\n')));
}

} // namespace
} // namespace korvel::runner
