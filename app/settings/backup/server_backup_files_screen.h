#pragma once
// "/backupFiles": the archives kept on the server for the account, in the server's order, each
// renamable and deletable from its menu; a tap restores the workspace from it and then asks for a
// restart. The screen closes with true after a finished restore whose restart the user
// confirmed, and without a result otherwise.
#include <QCoro/QCoroTask>
#include <QDate>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "backup/backup_file_model.h"

class QVBoxLayout;

namespace korvel {

class ModalRoute;

class ServerBackupFilesScreen : public QWidget {
    Q_OBJECT
public:
    explicit ServerBackupFilesScreen(QWidget *parent = nullptr);
    static QWidget *buildPage();

    bool isLoading() const { return _loading; }
    bool hasFailed() const { return _failed; }
    bool isRenaming() const { return _renaming; }
    bool isDeleting() const { return _deleting; }
    const std::vector<BackupFileModel> &files() const { return _files; }
    // The rows shown, in order.
    QList<QWidget *> rows() const;

    QCoro::Task<void> loadFiles();
    ModalRoute *openRename(const BackupFileModel &file);
    ModalRoute *openDelete(const BackupFileModel &file);
    // The restore of one archive, up to the restart notice (returned, or none after a failure).
    QCoro::Task<ModalRoute *> restore(BackupFileModel file);

    // Whole kilobytes of 1000 bytes: "0 KB" for 999 bytes.
    static QString sizeText(qint64 bytes);
    // "Today" when the archive's day is today, else its short date in the UI language.
    static QString dateText(const BackupFileModel &file, const QDate &today);

signals:
    void listChanged();

private:
    QCoro::Task<void> rename(BackupFileModel file, QString newName, QPointer<ModalRoute> dialog);
    QCoro::Task<void> remove(BackupFileModel file, QPointer<ModalRoute> dialog);
    void rebuild();
    QWidget *buildRow(const BackupFileModel &file);

    bool _loading = true;
    bool _failed = false;
    bool _renaming = false;
    bool _deleting = false;
    std::vector<BackupFileModel> _files;
    QVBoxLayout *_content = nullptr;
    QWidget *_body = nullptr;
    QList<QWidget *> _rows;
};

} // namespace korvel
