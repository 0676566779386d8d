/*
 * Lists the older app's backups on Google Drive and turns the chosen one into the start of a
 * migration. The page state lives in _loading, _error, _email and _backups. After every change
 * _body throws the content away and rebuilds it from that state. _loadOldAppBackups fetches the
 * list, and _signOut drops the Drive account and fetches again. A tap on a row runs _selectFile,
 * which downloads and unpacks the backup and pushes the phone page with the extracted paths.
 */
#include "migration/view/old_app_google_drive_migration_screen.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "_core/scaffold/app_scaffold.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_indicator.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/list_empty_widget.h"
#include "_zv_shared/widgets/loading_controller.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "logger/zv_logger.h"
#include "migration/controller/old_app_data_migration_progress_controller.h"
#include "migration/api/old_app_migration_repository.h"
#include "migration/view/migration_widgets.h"
#include "utils/date_time_utils.h"
#include "utils/jalali_date.h"

namespace korvel {

namespace {

// A tappable row sized by its layout, tinted while hovered and underlined with a one-pixel
// divider.
class RowButton : public QAbstractButton {
public:
    explicit RowButton(QWidget *parent = nullptr) : QAbstractButton(parent) { setCursor(Qt::PointingHandCursor); }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (underMouse())
            p.fillRect(rect(), appTheme().hoverColor());
        p.fillRect(QRect(0, height() - 1, width(), 1), appTheme().dividerColor());
    }
};

} // namespace

// Shows the size in whole thousands of bytes, so "2048000" gives 2048 and "999" gives 0. A missing
// or non-numeric size gives nullopt, and no size line is added.
std::optional<QString> OldAppGoogleDriveMigrationScreen::sizeText(const std::optional<QString> &size)
{
    if (!size)
        return std::nullopt;
    bool ok = false;
    const qint64 bytes = size->toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return S::current().fileSizeKb(int(bytes / 1000));
}

OldAppGoogleDriveMigrationScreen::OldAppGoogleDriveMigrationScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("oldAppGoogleDriveMigrationScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *body = new MigrationPageBody(S::current().oldAppDataMigrationGoogleDriveScreenTitle(), this);
    outer->addWidget(body);
    auto *holder = new QWidget(this);
    _content = new QVBoxLayout(holder);
    _content->setContentsMargins(0, 0, 0, 0);
    _content->setSpacing(12);
    body->column()->addWidget(holder);
    body->column()->addStretch(1);
    // Draws the current state, then starts the load without awaiting; the load itself switches the
    // page to the spinner.
    _body();
    (void)_loadOldAppBackups();
}

void OldAppGoogleDriveMigrationScreen::_body()
{
    // Widgets are deleted later rather than at once. The retry callback calls _loadOldAppBackups,
    // which reaches this loop before its first await, while the retry widget's own handler is
    // still running.
    while (QLayoutItem *item = _content->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    // The row list and the logout pointer refer to widgets just scheduled for deletion, so both
    // are reset before rebuilding.
    _rows.clear();
    _logout = nullptr;
    const S &s = S::current();
    // Loading wins over error, and an error hides everything else, including the signed-in
    // account.
    if (_loading) {
        _content->addWidget(new AppProgressRing(32, 2.6), 0, Qt::AlignHCenter);
        return;
    }
    if (_error) {
        QPointer<OldAppGoogleDriveMigrationScreen> self(this);
        _content->addWidget(new RetryWidget([self] {
            if (self)
                (void)self->_loadOldAppBackups();
        }));
        return;
    }
    // The account card appears only when the address is non-empty.
    if (_email && !_email->isEmpty())
        _content->addWidget(_signedInAccount());
    AppTextOptions label;
    label.type = AppTextEnum::titleSmall;
    _content->addWidget(new AppText(s.oldAppDataMigrationGoogleDriveListLabel(), label));
    // No list and an empty list both show the empty text.
    if (!_backups || _backups->empty()) {
        AppTextOptions empty;
        empty.type = AppTextEnum::bodyMedium;
        empty.textAlign = Qt::AlignHCenter;
        _content->addWidget(new AppText(s.oldAppDataMigrationGoogleDriveEmpty(), empty));
        return;
    }
    for (const auto &entry : *_backups) {
        QWidget *row = _item(entry);
        _rows << row;
        _content->addWidget(row);
    }
}

QWidget *OldAppGoogleDriveMigrationScreen::_signedInAccount()
{
    const S &s = S::current();
    auto *card = new QWidget();
    auto *h = new QHBoxLayout(card);
    h->setContentsMargins(12, 10, 12, 10);
    h->setSpacing(12);
    h->addWidget(new SvgIcon(QStringLiteral("Email"), 22, appTheme().colors().primaryColor));
    auto *texts = new QVBoxLayout();
    AppTextOptions cap;
    cap.type = AppTextEnum::bodySmall;
    texts->addWidget(new AppText(s.oldAppDataMigrationGoogleDriveSignedInAs(), cap));
    AppTextOptions mail;
    mail.type = AppTextEnum::titleSmall;
    mail.maxLines = 1;
    mail.overflow = TextOverflow::ellipsis;
    // An isolated left-to-right run, on the reading side like its caption.
    auto *address = new AppText(QChar(0x2066) + _email.value_or(QString()) + QChar(0x2069), mail);
    texts->addWidget(address);
    h->addLayout(texts, 1);
    AppButtonOptions o;
    o.type = ButtonType::flat;
    o.textStyle = appTheme().textStyle(AppTextEnum::titleSmall).withColor(appTheme().colors().errorColor);
    o.startIcon = new SvgIcon(QStringLiteral("logout"), 18, appTheme().colors().errorColor);
    QPointer<OldAppGoogleDriveMigrationScreen> self(this);
    auto *logout = new AppButton(
        [self] {
            if (self)
                (void)self->_signOut();
        },
        s.logout(), o);
    // _body clears this pointer whenever the card is rebuilt.
    _logout = logout;
    h->addWidget(logout);
    return card;
}

QWidget *OldAppGoogleDriveMigrationScreen::_item(const DriveFileEntry &entry)
{
    auto *row = new RowButton();
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(4, 10, 4, 10);
    h->setSpacing(12);
    h->addWidget(new SvgIcon(QStringLiteral("document"), 22, appTheme().colors().primaryColor));
    auto *texts = new QVBoxLayout();
    AppTextOptions n;
    n.type = AppTextEnum::titleSmall;
    // A missing name shows as a dash.
    auto *name = new AppText(entry.name.value_or(QStringLiteral("-")), n);
    texts->addWidget(name);
    if (const auto size = sizeText(entry.size)) {
        AppTextOptions sz;
        sz.type = AppTextEnum::bodySmall;
        texts->addWidget(new AppText(*size, sz));
    }
    h->addLayout(texts, 1);
    if (entry.createdTime) {
        // A date appears only when the timestamp parses as ISO with milliseconds. It is converted
        // to local time, taken as a Jalali date and formatted by
        // DateTimeUtils::getDateFormatWithoutDay.
        const QDateTime created = QDateTime::fromString(*entry.createdTime, Qt::ISODateWithMs);
        if (created.isValid()) {
            AppTextOptions d;
            d.type = AppTextEnum::bodySmall;
            h->addWidget(new AppText(DateTimeUtils::getDateFormatWithoutDay(JalaliDate::fromLocalDateTime(created.toLocalTime())), d));
        }
    }
    QPointer<OldAppGoogleDriveMigrationScreen> self(this);
    // The entry is captured by value, so the click still has it after _body rebuilds the list.
    QObject::connect(row, &QAbstractButton::clicked, row, [self, entry] {
        if (self)
            (void)self->_selectFile(entry);
    });
    return row;
}

QCoro::Task<void> OldAppGoogleDriveMigrationScreen::_loadOldAppBackups()
{
    QPointer<OldAppGoogleDriveMigrationScreen> self(this);
    _loading = true;
    _error = false;
    _body();
    // Failures are logged even when the page closed during the wait.
    Result<OldAppMigrationRepository::DriveBackups> found = co_await OldAppMigrationRepository::loadDriveBackups();
    if (found.isFailure())
        ZvLogger::log(QStringLiteral("Error loading old app Google Drive backups: ") + found.failure().message());
    if (!self)
        co_return;
    // On failure the address is cleared and _error is set. The old _backups are kept, but _body
    // does not reach them while _error is set.
    if (found.isOk()) {
        _email = found.value().email;
        _backups = std::move(found.value().backups);
    } else {
        _email.reset();
        _error = true;
    }
    _loading = false;
    _body();
}

QCoro::Task<void> OldAppGoogleDriveMigrationScreen::_signOut()
{
    QPointer<OldAppGoogleDriveMigrationScreen> self(this);
    LoadingController::instance().show(S::current().nowLoading());
    // Hidden before the page check, so the overlay never stays up after the page closes.
    const bool done = co_await OldAppMigrationRepository::signOutOfDrive();
    LoadingController::instance().hide();
    if (!self)
        co_return;
    // A failed sign-out leaves the account and the list as they were.
    if (!done) {
        KorvelToast::showErrorToast(this);
        co_return;
    }
    // Clearing both first redraws the page without the account card and with the empty text; the
    // reload that follows then brings up the spinner.
    _email.reset();
    _backups.reset();
    _body();
    KorvelToast::showSuccessToast(this, S::current().oldAppDataMigrationGoogleDriveSignedOut());
    // Awaited, so _signOut ends only once the new list has been handled.
    co_await _loadOldAppBackups();
}

QCoro::Task<void> OldAppGoogleDriveMigrationScreen::_selectFile(DriveFileEntry entry)
{
    QPointer<OldAppGoogleDriveMigrationScreen> self(this);
    LoadingController::instance().show(S::current().nowLoading());
    // A missing id is sent as an empty string.
    const Result<LegacyBackupBundle> bundle = co_await OldAppMigrationRepository::downloadDriveBackup(entry.id.value_or(QString()));
    LoadingController::instance().hide();
    if (!self)
        co_return;
    if (bundle.isFailure()) {
        KorvelToast::showErrorToast(self);
        co_return;
    }
    ZvLogger::log(QStringLiteral("Old app Google Drive backup extracted to ") + bundle.value().database);
    // Only the extracted paths and the Drive flag are carried. The phone page uses the flag for
    // its title and icon and reads the summary from filePath.
    MigrationRouteParameters p;
    p.filePath = bundle.value().database;
    p.imagesFilePath = bundle.value().images;
    p.preferencesFilePath = bundle.value().preferences;
    p.isFromGoogleDrive = true;
    QVariantMap map = p.toMap();
    // The phone number and token are left out of the map; the phone and code pages add them.
    map.remove(QStringLiteral("phoneNumber"));
    map.remove(QStringLiteral("authToken"));
    MigrationRoutes::push(MigrationRoutes::phone, map);
}

QWidget *OldAppGoogleDriveMigrationScreen::buildPage() { return new AppScaffold(new OldAppGoogleDriveMigrationScreen()); }

} // namespace korvel
