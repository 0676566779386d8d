#pragma once
// Hands every file the application produces for the user (exports, workbooks, zipped logs,
// images) over to the user's Downloads folder under a free name, and offers to show it.
#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

#include "shared/failure_model.h"

class QWidget;

namespace korvel {

class GlobalUtils {
public:
    // Copies the file into the Downloads folder under its own base name; a taken name becomes
    // name(1).ext, name(2).ext, ... Each target is created exclusively, so two saves never
    // overwrite each other. Logs "file saved" (or the failure) in the category "Export") and
    // returns the target path; the produced file stays where it was.
    static Result<QString> saveInDownloadFolder(const QString &sourcePath);

    // The same, then, while the context is still shown, the confirmation dialog with the saved
    // path and "Open file folder" / "Cancel"; completes when the dialog has closed.
    static QCoro::Task<Result<QString>> saveInDownloadFolderInWindows(QString sourcePath, QWidget *context);

    // The Downloads folder (from the platform's standard locations), created when missing.
    static QString downloadsFolder();
    // How "Open file folder" shows the saved file; replaceable for tests. Returns success.
    static void setRevealInFileManager(std::function<bool(const QString &filePath)> reveal);
};

} // namespace korvel
