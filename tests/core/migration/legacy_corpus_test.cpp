// Every committed fuzz input (fuzz/corpus/<reader>/) through its reader: each must end in a value
// or a clean refusal, within a bounded time.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <functional>

#include "migration/utils/java_serialization_reader.h"
#include "migration/utils/legacy_backup_extractor.h"
#include "migration/utils/legacy_database_summary.h"
#include "migration/utils/legacy_prefs_normalizer.h"
#include "support/temp_home.h"

using namespace korvel;

namespace {

// folder names both the corpus subfolder and the test's suffix. run feeds one file's path to a
// reader.
struct Reader {
    const char *folder;
    std::function<void(const QString &path)> run;
};

} // namespace

class LegacyCorpus : public ::testing::TestWithParam<Reader> {};

// An input passes if it yields a value or throws a std::runtime_error. Other exceptions, crashes
// and runs over 5 seconds fail.
TEST_P(LegacyCorpus, EveryInputEndsInAValueOrACleanRefusal)
{
    test::TempHome home;
    // KORVEL_SOURCE_DIR gives the source root at compile time, so the corpus is read in place.
    const QDir dir(QStringLiteral(KORVEL_SOURCE_DIR "/fuzz/corpus/") + QLatin1String(GetParam().folder));
    const QStringList files = dir.entryList(QDir::Files);
    // An empty or missing folder fails the test, so a reader whose folder is renamed does not pass
    // with no inputs.
    ASSERT_FALSE(files.isEmpty()) << dir.path().toStdString();
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        QElapsedTimer clock;
        clock.start();
        EXPECT_NO_FATAL_FAILURE({
            try {
                GetParam().run(dir.filePath(name));
            } catch (const std::runtime_error &) {
                // LegacyFormatException and file errors are the clean refusals.
            }
        });
        EXPECT_LT(clock.elapsed(), 5000);
    }
}

namespace {

// A file that cannot be opened is recorded as a failure, and readAll then gives an empty array.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

} // namespace

// Both map readers also pass their result through _toPrefsXml, so the text conversion sees every
// input as well. The other two readers use their synchronous Now forms.
INSTANTIATE_TEST_SUITE_P(
    Readers, LegacyCorpus,
    ::testing::Values(
        Reader{"java_serialization", [](const QString &p) { (void)_toPrefsXml(parseJavaSerializedHashMap(bytesOf(p))); }},
        Reader{"prefs_xml", [](const QString &p) { (void)_toPrefsXml(_parsePrefsXml(bytesOf(p))); }},
        Reader{"backup_extractor", [](const QString &p) { (void)LegacyBackupExtractor::extractNow(p); }},
        Reader{"database_summary", [](const QString &p) { (void)LegacyDatabaseSummary::readNow(p); }}),
    [](const auto &info) { return std::string(info.param.folder); });
