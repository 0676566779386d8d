#pragma once
// Writes rows of typed cells under a styled header row into right-to-left workbooks of at most
// ExcelConfig::maxRows data rows each; when the rows need several workbooks they are numbered
// and zipped into one archive. Files go into the given folder (the temporary file cache's).
#include <QString>
#include <QStringList>
#include <ctime>
#include <memory>
#include <vector>

#include "excel/excel_config.h"
#include "shared/failure_model.h"

namespace korvel {

class FileCacheManager;

// One sheet of a workbook to write: its rows under the layout's header row.
struct ExcelSheetOut {
    QString title;
    std::vector<ExcelColumn> layout;
    std::vector<ExcelRow> rows;
    bool hidden = false; // kept for the program's own reading; a person can show it
};
using ExcelWorkbookOut = std::vector<ExcelSheetOut>;

class ExcelWriter {
public:
    ExcelWriter(const QString &fileName, const FileCacheManager &cache, ExcelConfig config = {});
    ExcelWriter(const QString &fileName, QString folder, ExcelConfig config = {});

    const QString &baseName() const { return _baseName; }
    const QString &folder() const { return _folder; }

    // The path of the one workbook, or of the zip of several. No rows: the catalogue's
    // "Something went wrong" and nothing written.
    Result<QString> exportRows(const std::vector<ExcelColumn> &layout, const std::vector<ExcelRow> &rows,
                               const QString &title) const;

    // Every workbook as its own file: one gives base name and ".xlsx", several are numbered and
    // zipped into base name and ".zip". No workbook: as exportRows without rows.
    Result<QString> exportWorkbooks(std::vector<ExcelWorkbookOut> workbooks) const;

    // The width (in characters) a column needs to show its header and every value of it.
    static double fittedWidth(const ExcelColumn &column, const std::vector<ExcelRow> &rows, std::size_t first,
                              std::size_t last, std::size_t index);

    // Workbooks handed over one at a time and written while the caller makes the next: each
    // starts on a free writing thread of the stream's own as soon as it is added, several at a
    // time. finish() gives what exportWorkbooks gives for the same workbooks in the same order. A
    // stream dropped unfinished (the caller failed or gave up) stops its writers and leaves none
    // of its files behind.
    class Stream {
    public:
        explicit Stream(const ExcelWriter &writer);
        ~Stream();
        Stream(const Stream &) = delete;
        Stream &operator=(const Stream &) = delete;

        // Queues the next workbook. False once a workbook has failed: making more is wasted, and
        // finish() reports the failure.
        bool add(ExcelWorkbookOut workbook);
        // Waits for every workbook, then puts the one in place or zips several; a failure of any
        // workbook fails the whole, and then none of its files is left.
        Result<QString> finish();

    private:
        struct State;
        void work();
        void discard();
        QString finishOrThrow();

        const ExcelWriter &_writer;
        std::unique_ptr<State> _state;
    };

private:
    // Written under a temporary name beside `target` (hidden from a file manager's usual view)
    // and returned, so that no one (another copy of the program, a file manager, a test) opens half
    // a workbook: the caller renames it into place once every workbook of the export is complete.
    // `created`: the creation time the workbook's properties carry (one for every workbook of an
    // export; see Stream).
    QString writeWorkbook(const QString &target, const ExcelWorkbookOut &sheets, time_t created) const;
    // The file of the i-th of `count` workbooks.
    QString workbookPath(std::size_t index, std::size_t count) const;
    void zipFiles(const QString &zipPath, const QStringList &files) const;

    ExcelConfig _config;
    QString _baseName;
    QString _folder;
};

} // namespace korvel
