#pragma once
// The older app's backups on the user's Google Drive: signs in (in the browser the first time),
// lists the backups, and on a tap downloads and unpacks the chosen one and goes on to the phone
// page.
#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>
#include <vector>

#include "backup/backup_handler.h"

class QVBoxLayout;

namespace korvel {

class OldAppGoogleDriveMigrationScreen : public QWidget {
    Q_OBJECT
public:
    explicit OldAppGoogleDriveMigrationScreen(QWidget *parent = nullptr);
    static QWidget *buildPage();

    QCoro::Task<void> _loadOldAppBackups();
    QCoro::Task<void> _signOut();
    QCoro::Task<void> _selectFile(DriveFileEntry entry);

    bool isLoading() const { return _loading; }
    bool hasError() const { return _error; }
    const std::optional<std::vector<DriveFileEntry>> &backups() const { return _backups; }
    const std::optional<QString> &email() const { return _email; }
    // The rows on show (each a button), in list order.
    QList<QWidget *> rows() const { return _rows; }
    QWidget *logoutButton() const { return _logout; }

    // The size line of a row: size ÷ 1000 cut to an integer, in KB; none without a size.
    static std::optional<QString> sizeText(const std::optional<QString> &size);

private:
    void _body();
    QWidget *_signedInAccount();
    QWidget *_item(const DriveFileEntry &entry);

    QVBoxLayout *_content = nullptr;
    bool _loading = true;
    bool _error = false;
    std::optional<std::vector<DriveFileEntry>> _backups;
    std::optional<QString> _email;
    QList<QWidget *> _rows;
    QWidget *_logout = nullptr;
};

} // namespace korvel
