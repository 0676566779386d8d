// Every committed fuzz input (fuzz/corpus/<reader>/) through its reader: each must end in a value
// or a clean refusal, within a bounded time; a sync answer must read alike in one pass and in pieces.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "datastore/datastore_models.h"
#include "excel/xlsx_package.h"
#include "excel/xlsx_xml_scanner.h"
#include "migration/utils/java_serialization_reader.h"
#include "migration/utils/legacy_backup_extractor.h"
#include "migration/utils/legacy_database_summary.h"
#include "migration/utils/legacy_prefs_normalizer.h"
#include "support/sync_response_text.h"
#include "support/temp_home.h"

using namespace korvel;

namespace {

struct Reader {
    const char *folder;
    std::function<void(const QString &path)> run;
};

} // namespace

class FuzzCorpus : public ::testing::TestWithParam<Reader> {};

TEST_P(FuzzCorpus, EveryInputEndsInAValueOrACleanRefusal)
{
    test::TempHome home;
    const QDir dir(QStringLiteral(KORVEL_SOURCE_DIR "/fuzz/corpus/") + QLatin1String(GetParam().folder));
    const QStringList files = dir.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty()) << dir.path().toStdString();
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        QElapsedTimer clock;
        clock.start();
        EXPECT_NO_FATAL_FAILURE({
            try {
                GetParam().run(dir.filePath(name));
            } catch (const std::runtime_error &) {
                // LegacyFormatException, ExcelReadError and file errors are the clean refusals.
            }
        });
        EXPECT_LT(clock.elapsed(), 5000);
    }
}

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Every cell's text, as the import asks for them.
// The seeds named plain_ are whole workbooks, so the reader's own path is walked, not only its refusals.
void readWorkbook(const QString &path)
{
    const bool whole = QFileInfo(path).fileName().startsWith(QLatin1String("plain_"));
    std::size_t cells = 0;
    try {
        const XlsxWorkbookCells book = XlsxPackage::read(bytesOf(path), ExcelConfig{});
        for (const XlsxSheetCells &sheet : book.sheets)
            for (const XlsxCellValue &cell : sheet.cells) {
                ++cells;
                if (cell.kind == XlsxCell::Kind::text || cell.kind == XlsxCell::Kind::formula || cell.kind == XlsxCell::Kind::date)
                    (void)book.text(sheet, cell);
            }
    } catch (const ExcelReadError &e) {
        EXPECT_FALSE(whole) << e.what();
        throw;
    }
    if (whole)
        EXPECT_EQ(cells, 12u);
}

void scanPart(const QString &path)
{
    const QByteArray part = bytesOf(path);
    XlsxXmlScanner scanner(part);
    std::string decoded;
    while (scanner.next() != XlsxXmlScanner::Token::end) {
        if (scanner.token() == XlsxXmlScanner::Token::startElement)
            for (std::size_t i = 0; i < scanner.attributeCount(); ++i)
                XlsxXmlScanner::decodeInto(scanner.attributeRaw(i), true, decoded);
        else if (scanner.token() == XlsxXmlScanner::Token::text && !scanner.isCdata())
            XlsxXmlScanner::decodeInto(scanner.rawText(), false, decoded);
    }
}

std::string readingOf(const QByteArray &answer, int pieces)
{
    const char *begin = answer.constData() + 1;
    const char *end = answer.constData() + answer.size();
    try {
        return test::describeSyncResponse(pieces == 0 ? SyncResponse::parse(begin, end) : SyncResponse::parse(begin, end, {0, pieces}));
    } catch (const std::exception &e) {
        return std::string("error: ") + e.what();
    }
}

// The differential target's check: the first byte picks the pieces of the second reading, and
// both readings must agree, refusals included.
void readSyncAnswer(const QString &path)
{
    const QByteArray answer = bytesOf(path);
    ASSERT_FALSE(answer.isEmpty());
    const int pieces = 2 + static_cast<unsigned char>(answer[0]) % 7;
    EXPECT_EQ(readingOf(answer, 0), readingOf(answer, pieces));
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Readers, FuzzCorpus,
    ::testing::Values(
        Reader{"java_serialization", [](const QString &p) { (void)_toPrefsXml(parseJavaSerializedHashMap(bytesOf(p))); }},
        Reader{"prefs_xml", [](const QString &p) { (void)_toPrefsXml(_parsePrefsXml(bytesOf(p))); }},
        Reader{"backup_extractor", [](const QString &p) { (void)LegacyBackupExtractor::extractNow(p); }},
        Reader{"database_summary", [](const QString &p) { (void)LegacyDatabaseSummary::readNow(p); }},
        Reader{"xlsx_package", readWorkbook}, Reader{"xlsx_scanner", scanPart}, Reader{"sync_answer", readSyncAnswer}),
    [](const auto &info) { return std::string(info.param.folder); });
