#pragma once
// Writes rows of typed cells under a styled header row into right-to-left workbooks of at most
// ExcelConfig::maxRows data rows each; when the rows need several workbooks they are numbered
// and zipped into one archive. Files go into the given folder (the temporary file cache's).
#include <QString>
#include <QStringList>
#include <ctime>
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
    Result<QString> exportWorkbooks(const std::vector<ExcelWorkbookOut> &workbooks) const;

    // The width (in characters) a column needs to show its header and every value of it.
    static double fittedWidth(const ExcelColumn &column, const std::vector<ExcelRow> &rows, std::size_t first,
                              std::size_t last, std::size_t index);

private:
    // Written under a temporary name in the same folder and renamed into place once complete,
    // so that no one (another copy of the program, a file manager, a test) opens half a workbook.
    // `created`: the creation time the workbook's properties carry (one for every workbook of an
    // export; see exportWorkbooks).
    void writeWorkbook(const QString &path, const ExcelWorkbookOut &sheets, time_t created) const;
    // Writes workbooks[i] to files[i], several at a time; the first failure is thrown once all
    // have stopped, and then none of the files is left.
    void writeAll(const QStringList &files, const std::vector<ExcelWorkbookOut> &workbooks) const;
    void zipFiles(const QString &zipPath, const QStringList &files) const;

    ExcelConfig _config;
    QString _baseName;
    QString _folder;
};

} // namespace korvel
