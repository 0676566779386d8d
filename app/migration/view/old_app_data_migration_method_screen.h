#pragma once
// Where the older app's data comes from: a backup of the older app on Google Drive, or its data
// on this computer. The older app's files sit at no fixed place on this system, so the device
// option asks for the older app's database file (or a backup archive of it) and checks it.
#include <QWidget>

namespace korvel {

namespace platform {
class FileSelectorChannel;
}

class _MigrationOptionCard;

class OldAppDataMigrationMethodScreen : public QWidget {
    Q_OBJECT
public:
    explicit OldAppDataMigrationMethodScreen(QWidget *parent = nullptr);
    static QWidget *buildPage();

    _MigrationOptionCard *googleDriveCard() const { return _drive; }
    _MigrationOptionCard *deviceCard() const { return _device; }

    // The device option: pick, check (present, at most 20 MiB), unpack a backup archive, open
    // the phone page.
    void _useDeviceFile();

    // The file dialog used (tests give a fake); by default the host's.
    static void setFileSelector(platform::FileSelectorChannel *selector);

private:
    _MigrationOptionCard *_drive = nullptr;
    _MigrationOptionCard *_device = nullptr;
};

} // namespace korvel
