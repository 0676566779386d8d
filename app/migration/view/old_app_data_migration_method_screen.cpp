/*
 * Builds the page for choosing where the older app's data comes from, with one card for Google
 * Drive and one for a file on this computer. The Drive card opens the warning notice. The device
 * card runs _useDeviceFile: pick, check it exists and is a file, check its size unless it is a zip
 * archive, unpack it through the repository, then push the phone page with the resulting file
 * paths. The file dialog is taken from a static slot that setFileSelector fills.
 */
#include "migration/view/old_app_data_migration_method_screen.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QVBoxLayout>

#include "_core/scaffold/app_scaffold.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/core/file_selection.h"
#include "generated/l10n.h"
#include "logger/zv_logger.h"
#include "migration/controller/old_app_data_migration_progress_controller.h"
#include "migration/api/old_app_migration_repository.h"
#include "migration/utils/legacy_migration_files.h"
#include "migration/view/migration_widgets.h"
#include "migration/view/old_app_data_migration_google_drive_warning_dialog.h"
#include "platform/file_selector_channel.h"
#include "platform/host_services.h"

namespace korvel {

namespace {

// A function-local static returned by reference lets setFileSelector store the selector and
// pickLegacyFile read it. It starts as null.
platform::FileSelectorChannel *&selectorSlot()
{
    static platform::FileSelectorChannel *selector = nullptr;
    return selector;
}

// The dialog is titled with the device option's title and offers db, sqlite, sqlite3, kvb and zip
// files. The caller treats no value as cancel.
std::optional<QString> pickLegacyFile()
{
    return FileSelection::openOne(
        selectorSlot(), S::current().oldAppDataMigrationOptionDeviceTitle(),
        {{QStringLiteral("Korvel"), {QStringLiteral("db"), QStringLiteral("sqlite"), QStringLiteral("sqlite3"),
                                     QStringLiteral("kvb"), QStringLiteral("zip")}}});
}

} // namespace

void OldAppDataMigrationMethodScreen::setFileSelector(platform::FileSelectorChannel *selector)
{
    selectorSlot() = selector;
}

OldAppDataMigrationMethodScreen::OldAppDataMigrationMethodScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("oldAppDataMigrationMethodScreen"));
    const S &s = S::current();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *body = new MigrationPageBody(s.oldAppDataMigrationScreenChooseMethod(), this);
    outer->addWidget(body);
    // The cards' callbacks check this guarded pointer, so a tap after the screen is destroyed does
    // nothing.
    QPointer<OldAppDataMigrationMethodScreen> self(this);
    _drive = new _MigrationOptionCard(QStringLiteral("cloud"), s.oldAppDataMigrationOptionGoogleDriveTitle(),
                                      s.oldAppDataMigrationOptionGoogleDriveSubtitle(),
                                      [self] {
                                          if (self)
                                              OldAppDataMigrationGoogleDriveWarningDialog::open(self);
                                      },
                                      this);
    _device = new _MigrationOptionCard(QStringLiteral("mobile"), s.oldAppDataMigrationOptionDeviceTitle(),
                                       s.oldAppDataMigrationOptionDeviceSubtitle(),
                                       [self] {
                                           if (self)
                                               self->_useDeviceFile();
                                       },
                                       this);
    body->column()->addSpacing(8);
    body->column()->addWidget(_drive);
    body->column()->addWidget(_device);
    body->column()->addStretch(1);
}

void OldAppDataMigrationMethodScreen::_useDeviceFile()
{
    const S &s = S::current();
    const std::optional<QString> picked = pickLegacyFile();
    if (!picked)
        return; // cancelled
    const QFileInfo info(*picked);
    // This check rejects directories and paths that vanished after picking.
    if (!info.exists() || !info.isFile()) {
        KorvelToast::showErrorToast(this, s.oldAppDataMigrationDeviceFileNotFound());
        return;
    }
    // The 20 MiB limit is the database's: a backup archive may be larger with its pictures, and
    // its database entry is held to the limit while it is unpacked.
    QFile head(info.absoluteFilePath());
    // Archives are recognised by the zip local-header signature in the first four bytes. A file
    // that cannot be opened counts as a non-archive and meets the size check.
    const bool isArchive = head.open(QIODevice::ReadOnly) && head.read(4) == QByteArray("PK\x03\x04", 4);
    head.close();
    // For example, a zip archive above the limit passes here, while a database file of the same
    // size gets the too-large toast.
    if (!isArchive && info.size() > LegacyMigrationFiles::maxDatabaseBytes) {
        KorvelToast::showErrorToast(this, s.oldAppDataMigrationFileTooLarge());
        return;
    }
    MigrationRouteParameters p;
    // A backup archive of the older app is unpacked; a database is taken as it is.
    const Result<LegacyBackupBundle> bundle = OldAppMigrationRepository::readBackupFile(info.absoluteFilePath());
    // The failure message is logged. A message containing "larger than allowed" shows the
    // too-large toast, and any other failure shows the invalid-file toast.
    if (bundle.isFailure()) {
        const QString why = bundle.failure().message();
        ZvLogger::log(QStringLiteral("Old app data file could not be read: ") + why);
        KorvelToast::showErrorToast(this, why.contains(QLatin1String("larger than allowed")) ? s.oldAppDataMigrationFileTooLarge()
                                                                                              : s.oldAppDataMigrationErrorInvalidBackupFile());
        return;
    }
    p.filePath = bundle.value().database;
    p.imagesFilePath = bundle.value().images;
    p.preferencesFilePath = bundle.value().preferences;
    QVariantMap map = p.toMap();
    // These keys are dropped so the phone page receives only the file paths from this step.
    map.remove(QStringLiteral("phoneNumber"));
    map.remove(QStringLiteral("authToken"));
    MigrationRoutes::push(MigrationRoutes::phone, map);
}

// Used by the method route; the screen is wrapped in the app's scaffold.
QWidget *OldAppDataMigrationMethodScreen::buildPage() { return new AppScaffold(new OldAppDataMigrationMethodScreen()); }

} // namespace korvel
