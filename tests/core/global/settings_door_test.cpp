// Above the preferences layer a setting is read and written through KorvelGlobal alone: a write
// through the accessors or the raw store would go past the live copy, which then shows the old
// value until the next start. This scan finds such a door in new code.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QRegularExpression &door()
{
    static const QRegularExpression re(
        QStringLiteral(R"(\b(Korveltems|KorvelPreference|SharedPreferencesStore)\b|\bsharedPreference\(\)|\bkorvelSharedPreferences\(\))"));
    return re;
}

// Names that open no door: the grids' default layouts and the platform's look are computed, not
// stored.
const QRegularExpression &computedOnly()
{
    static const QRegularExpression re(
        QStringLiteral(R"(Korveltems::(chequeGridDefaultOrders|factorGridDefaultOrders|platformBrightnessIsLight)\b)"));
    return re;
}

// Where the store itself is the subject, beside the preferences layer (core/preferences,
// core/global): why each may name it.
const QMap<QString, QString> &keptBeside()
{
    static const QMap<QString, QString> kept{
        {QStringLiteral("app/main_sequence.cpp"), QStringLiteral("opens the store at start")},
        {QStringLiteral("core/workspace/workspace_repo.h"), QStringLiteral("the registry lives in the shared preferences")},
        {QStringLiteral("core/workspace/workspace_repo.cpp"), QStringLiteral("keeps a damaged registry aside")},
        {QStringLiteral("core/workspace/workspace_manager.cpp"), QStringLiteral("the registry and the mounted id")},
        {QStringLiteral("core/account/preferences_payment_store.cpp"), QStringLiteral("credentials under raw keys")},
        {QStringLiteral("core/account/secret_store.cpp"), QStringLiteral("the credentials file beside the preferences")},
        {QStringLiteral("core/settings/color_tag_labels.h"), QStringLiteral("labels under the tags' hex colours")},
        {QStringLiteral("core/settings/color_tag_labels.cpp"), QStringLiteral("labels under the tags' hex colours")},
    };
    return kept;
}

bool insideTheLayer(const QString &path)
{
    // The older app's settings are imported wholesale and the live copies reloaded after.
    for (const char *prefix : {"core/preferences/", "core/global/", "core/migration/"})
        if (path.startsWith(QLatin1String(prefix)))
            return true;
    return keptBeside().contains(path);
}

} // namespace

TEST(SettingsDoorTest, NoCodeAboveThePreferencesLayerOpensAnotherDoorToTheSettings)
{
    const QString root = QStringLiteral(KORVEL_SOURCE_DIR) + QLatin1Char('/');
    QStringList found;
    int scanned = 0;
    for (const char *top : {"app", "core"}) {
        QDirIterator it(root + QLatin1String(top), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next().mid(root.size());
            if (insideTheLayer(path))
                continue;
            QFile file(root + path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            ++scanned;
            int lineNo = 0;
            for (const QByteArray &raw : file.readAll().split('\n')) {
                ++lineNo;
                const QString line = QString::fromUtf8(raw).trimmed();
                if (line.startsWith(QLatin1String("#include")) || line.startsWith(QLatin1String("//")))
                    continue;
                if (door().match(QString(line).remove(computedOnly())).hasMatch())
                    found << QStringLiteral("%1:%2: %3").arg(path).arg(lineNo).arg(line);
            }
        }
    }
    EXPECT_GT(scanned, 100) << "the sources were not found under " << root.toStdString();
    EXPECT_EQ(found.join(QLatin1Char('\n')).toStdString(), "");
}
