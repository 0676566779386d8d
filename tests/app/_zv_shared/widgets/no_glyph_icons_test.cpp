// The screens draw their icons, check boxes and marks with the kit (SVG icons, AppCheckBox,
// AppRadioMark, kitDot): a symbol or emoji character in the interface's sources would show as a
// glyph of whatever font is at hand, or as a missing-glyph box. Log lines may keep theirs.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Arrows, technical and geometric symbols, dingbats, supplementary arrows and emoji: the ranges
// that stood in for icons (☐ ☑ ✎ 🗑 ⎙ 📎 ⏱ ⋮ ✕ ⇅ ⤴ ◉ ○ ●), and the single angle quotes that stood in for a
// row's arrow (‹ ›). Typographic marks (…, •, −, ∞) are text.
bool isIconGlyph(uint c)
{
    return (c >= 0x2190 && c <= 0x21FF) || (c >= 0x2300 && c <= 0x23FF) || (c >= 0x25A0 && c <= 0x27BF) ||
           (c >= 0x2900 && c <= 0x297F) || (c >= 0x2B00 && c <= 0x2BFF) || c == 0x22EE || c == 0x22EF ||
           c == 0x2295 || c == 0x2039 || c == 0x203A || (c >= 0x1F000 && c <= 0x1FAFF);
}

} // namespace

TEST(NoGlyphIcons, InterfaceSourcesDrawNoSymbolCharacters)
{
    const QString root = QStringLiteral(KORVEL_SOURCE_DIR "/app");
    QStringList found;
    QDirIterator it(root, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        ++files;
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            const QString &line = lines[i];
            if (line.contains(QLatin1String("qDebug")) || line.contains(QLatin1String("verboseDebug")) ||
                line.trimmed().startsWith(QLatin1String("//")))
                continue;
            for (const uint c : line.toUcs4())
                if (isIconGlyph(c)) {
                    found << QDir(root).relativeFilePath(f.fileName()) + QLatin1Char(':') + QString::number(i + 1);
                    break;
                }
        }
    }
    EXPECT_GT(files, 100);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

// Every kit icon the interface names in its sources is a drawing in assets/icons: a name with no
// file draws nothing at all, and the button it stands on is an empty square nobody sees.
TEST(NoGlyphIcons, EveryIconNamedInTheInterfaceSourcesExists)
{
    const QString root = QStringLiteral(KORVEL_SOURCE_DIR);
    const QRegularExpression named(QStringLiteral(R"re(\b(?:kitIcon|kitIconButton|SvgIcon|SvgIconButton)\(QStringLiteral\("([^"]+)"\))re"));
    QStringList missing;
    int names = 0;
    QDirIterator it(root + QStringLiteral("/app"), {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = named.globalMatch(text); m.hasNext();) {
            const QString name = m.next().captured(1);
            ++names;
            if (!QFile::exists(root + QStringLiteral("/assets/icons/") + name + QStringLiteral(".svg")))
                missing << QDir(root).relativeFilePath(f.fileName()) + QStringLiteral(": ") + name;
        }
    }
    EXPECT_GT(names, 20);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}
