#pragma once
// The backup pages' door to the server backups and the manual backup: each call answers with a
// Result, whose failure carries the text the pages show, and never throws to them.
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>
#include <vector>

#include "backup/backup_api_service.h"
#include "backup/backup_file_model.h"
#include "backup/server_backup_restore.h"
#include "shared/failure_model.h"

namespace korvel {

class ServerBackupRepository {
public:
    // The backups on the selected backend.
    static QCoro::Task<Result<std::vector<BackupFileModel>>> listFiles();
    // The account's backup quota (none when the backend sends none).
    static QCoro::Task<Result<std::optional<FileMetadataModel>>> fetchQuota();
    static QCoro::Task<Result<void>> rename(QString fileName, QString newName);
    static QCoro::Task<Result<void>> remove(QString fileName);
    // Restores a server backup; the failure is worded as the backup handler words it.
    static QCoro::Task<Result<RestoreReport>> restore(QString fileName);
    // A backup now, recorded as the handler records it; the failure worded as the handler words it.
    static QCoro::Task<Result<void>> runManualBackup();
};

} // namespace korvel
