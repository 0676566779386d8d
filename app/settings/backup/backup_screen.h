#pragma once
// "/backup": the account's server backup quota, the manual backup (pending images, archive,
// upload, removal of the oldest server backups beyond the kept count), the automatic-backup
// settings, and the way to the server backup list. The backup itself, its recorded time and the
// pruning belong to the backup handler; this screen asks, waits and shows.
#include <QCoro/QCoroTask>
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "backup/backup_file_model.h"

class QVBoxLayout;

namespace korvel {

class AppSwitch;
class ModalRoute;
class SettingsMenuItem;

class BackupScreen : public QWidget {
    Q_OBJECT
public:
    explicit BackupScreen(QWidget *parent = nullptr);
    static QWidget *buildPage();

    bool isLoading() const { return _loading; }
    std::optional<FileMetadataModel> quota() const { return _quota; }
    QWidget *quotaCard() const { return _card; }
    SettingsMenuItem *manualBackupRow() const { return _manualRow; }
    SettingsMenuItem *periodRow() const { return _periodRow; }
    SettingsMenuItem *maxFileRow() const { return _maxFileRow; }
    SettingsMenuItem *restoreRow() const { return _restoreRow; }
    AppSwitch *autoBackupSwitch() const { return _autoSwitch; }

    QCoro::Task<void> loadQuota();
    // Opens the confirmation; Yes starts the manual backup.
    ModalRoute *confirmManualBackup();
    QCoro::Task<void> runManualBackup();
    // What the server list's result means for this screen: true (a finished restore) starts the
    // application's screens again on the restored workspace.
    void onServerListClosed(const QVariant &result);

    // The colour of a use percentage: red from 90, amber from 70, green below.
    static QColor usageColor(double percent);
    // The bar's fill, 0..1.
    static double barFraction(double percent);
    // "3 / 10" and "12.5 / 50.0 MB".
    static QString countText(const FileMetadataModel &m);
    static QString storageText(const FileMetadataModel &m);

private:
    void rebuildQuota();
    void refreshValues();

    bool _loading = true;
    std::optional<FileMetadataModel> _quota;
    QVBoxLayout *_quotaSlot = nullptr;
    QWidget *_card = nullptr;
    SettingsMenuItem *_manualRow = nullptr;
    SettingsMenuItem *_periodRow = nullptr;
    SettingsMenuItem *_maxFileRow = nullptr;
    SettingsMenuItem *_restoreRow = nullptr;
    AppSwitch *_autoSwitch = nullptr;
};

} // namespace korvel
