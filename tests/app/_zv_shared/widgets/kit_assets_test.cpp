// Pictures drawn ahead on a thread of their own (KitAssets::prepareSvg, used for the splash) are
// the pictures renderSvg would have drawn itself, tint and device pixels included.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "_zv_shared/widgets/kit_assets.h"

using namespace korvel;

namespace {

QString writeSvg(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(content);
    return path;
}

} // namespace

TEST(KitAssetsTest, APreparedPictureIsTheOneRenderSvgDraws)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString mark = writeSvg(
        dir, "mark.svg",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="20" viewBox="0 0 100 20">)"
        R"(<rect x="0" y="1" width="20" height="18" rx="4" fill="#119472"/>)"
        R"(<text x="26" y="15" font-family="sans-serif" font-size="15" fill="#101828">Korvel</text></svg>)");
    struct Case {
        QSize size;
        QColor tint;
        qreal dpr;
    };
    const Case cases[] = {{{100, 20}, QColor(), 1.0}, {{50, 10}, QColor(Qt::white), 2.0}};
    for (const Case &c : cases) {
        const QImage expected = KitAssets::renderSvgImage(mark, c.size, c.tint, c.dpr);
        ASSERT_EQ(expected.size(), c.size * c.dpr);
        KitAssets::prepareSvg(mark, c.size, c.tint, c.dpr);
        const QPixmap drawn = KitAssets::renderSvg(mark, c.size, c.tint, c.dpr);
        EXPECT_EQ(drawn.devicePixelRatio(), c.dpr);
        EXPECT_EQ(drawn.toImage().convertToFormat(expected.format()), expected) << c.size.width();
    }

    // A file that cannot be read gives no picture, prepared or not.
    const QString missing = dir.filePath("missing.svg");
    KitAssets::prepareSvg(missing, {20, 20}, QColor(), 1.0);
    EXPECT_TRUE(KitAssets::renderSvg(missing, {20, 20}, QColor(), 1.0).isNull());
    EXPECT_TRUE(KitAssets::renderSvg(missing, {20, 20}, QColor(), 1.0).isNull());
}
