/*
 * Shows the account's server backups as a list and lets the user restore, rename or delete each
 * one. loadFiles fetches the list, and rebuild redraws the body from the state held in _loading,
 * _failed and _files, placing the new body above a stretch. A tap on a row starts restore; the row
 * menu opens the rename or delete dialog, whose submits run coroutines guarded by _renaming and
 * _deleting and reload the list on success. A successful restore shows a restart notice whose
 * close result pops this screen, handing that result to the screen that pushed it.
 */
#include "settings/backup/server_backup_files_screen.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include "_zv_shared/widgets/app_scroll_area.h"
#include <QToolButton>
#include <QVBoxLayout>

#include "_zv_shared/widgets/kit_assets.h"
#include "_core/routes/app_navigator.h"
#include "_core/scaffold/app_scaffold.h"
#include "_zv_shared/themes/app_theme.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/themes/base_theme.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_indicator.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "_zv_shared/widgets/list_empty_widget.h"
#include "_zv_shared/widgets/loading_controller.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/submit_cancel_buttons.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "backup/server_backup_repository.h"
#include "generated/l10n.h"
#include "logger/zv_logger.h"
#include "settings/common/settings_menu_item.h"
#include "utils/date_time_utils.h"
#include "utils/jalali_date.h"
#include "utils/ui_language.h"
#include "_zv_shared/widgets/layout_clearing.h"

namespace korvel {

namespace {

// A row of the list: a tap anywhere but on its menu button restores the archive.
class BackupFileRow : public QWidget {
public:
    // onTap runs on a left-button release inside the row. The menu button is a child QToolButton
    // that takes its own clicks, so those never reach the row.
    BackupFileRow(std::function<void()> onTap, QWidget *parent = nullptr) : QWidget(parent), _onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("backupFileRow"));
    }

protected:
    // Checking the release position lets a press dragged off the row cancel the tap.
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _onTap)
            _onTap();
    }

private:
    std::function<void()> _onTap;
};

// The file icon in a lightly tinted rounded box.
class FileIconBox : public QWidget {
public:
    // A fixed 40 px square with the 20 px icon centred in it.
    explicit FileIconBox(QWidget *parent = nullptr) : QWidget(parent)
    {
        setFixedSize(40, 40);
        auto *h = new QHBoxLayout(this);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new SvgIcon(QStringLiteral("Download"), 20, baseTheme().primaryColor), 0, Qt::AlignCenter);
    }

protected:
    // Paints the tinted background under the icon child: the primary colour at 12 % opacity with
    // 10 px corners.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tint = baseTheme().primaryColor;
        tint.setAlphaF(0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(rect(), 10, 10);
    }
};

// Shared padding and spacing for the rename, delete and restart dialogs.
QVBoxLayout *dialogColumn(QWidget *content)
{
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(24, 24, 24, 24);
    v->setSpacing(16);
    return v;
}

} // namespace

ServerBackupFilesScreen::ServerBackupFilesScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("serverBackupFilesScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    CustomAppBarOptions bar;
    bar.title = S::current().restoreData();
    outer->addWidget(new CustomAppBar(bar, this));
    auto *scroll = new AppScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *column = new QWidget(scroll);
    _content = new QVBoxLayout(column);
    _content->setContentsMargins(24, 8, 24, 24);
    _content->setSpacing(0);
    // This stretch stays last. rebuild inserts each new body at index 0, above it, so a short list
    // sits at the top.
    _content->addStretch(1);
    scroll->setWidget(column);
    outer->addWidget(scroll, 1);
    // The first rebuild shows the loading state, which loadFiles sets again before its fetch.
    rebuild();
    (void)loadFiles();
}

// Wraps a fresh screen in the app scaffold for the router.
QWidget *ServerBackupFilesScreen::buildPage() { return new AppScaffold(new ServerBackupFilesScreen()); }

// The row widgets of the latest rebuild, in list order; emptied on every rebuild.
QList<QWidget *> ServerBackupFilesScreen::rows() const { return _rows; }

// Integer division by 1000 truncates: 734999 bytes gives "734 KB", and anything under 1000 bytes
// gives "0 KB".
QString ServerBackupFilesScreen::sizeText(qint64 bytes) { return QString::number(bytes / 1000) + QStringLiteral(" KB"); }

// today is passed in rather than read here. A file whose day equals it shows the localised word
// for today; any other day is converted to the Jalali calendar and formatted for the current UI
// language.
QString ServerBackupFilesScreen::dateText(const BackupFileModel &file, const QDate &today)
{
    const QDate day = file.formattedDay();
    if (day == today)
        return S::current().today();
    return DateTimeUtils::getDateFormatWithoutDay(JalaliDate::fromGregorian(day), currentUiLanguage());
}

// Throws away the previous body and builds a new one for the current state, checking loading
// first, then failure, then the list. listChanged is emitted after every rebuild, the loading one
// included.
void ServerBackupFilesScreen::rebuild()
{
    if (_body) {
        discardLater(_body);
        _body = nullptr;
    }
    _rows.clear();
    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    if (_loading) {
        body->setObjectName(QStringLiteral("backupFilesLoading"));
        v->addSpacing(32);
        v->addWidget(new AppProgressRing(28), 0, Qt::AlignHCenter);
    } else if (_failed) {
        QPointer<ServerBackupFilesScreen> self(this);
        // Retry starts a new load, which clears _failed and shows the spinner again.
        auto *retry = new RetryWidget([self] {
            if (self)
                (void)self->loadFiles();
        });
        retry->setObjectName(QStringLiteral("backupFilesRetry"));
        v->addWidget(retry);
    } else {
        // An empty list leaves only the section label. Every row, the last one included, is
        // followed by a divider.
        v->addWidget(settingsSectionLabel(S::current().restore()));
        for (const BackupFileModel &file : _files) {
            QWidget *row = buildRow(file);
            _rows << row;
            v->addWidget(row);
            auto *divider = new QFrame;
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(QStringLiteral("color: %1;").arg(baseTheme().borderColor.name()));
            v->addWidget(divider);
        }
    }
    _body = body;
    _content->insertWidget(0, body);
    emit listChanged();
}

// Each lambda captures the file by value, so it keeps its own copy after a later load replaces
// _files. It also captures a QPointer, so it does nothing once the screen is gone.
QWidget *ServerBackupFilesScreen::buildRow(const BackupFileModel &file)
{
    QPointer<ServerBackupFilesScreen> self(this);
    auto *row = new BackupFileRow([self, file] {
        if (self)
            (void)self->restore(file);
    });
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(4, 12, 4, 12);
    h->setSpacing(12);
    h->addWidget(new FileIconBox);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    AppTextOptions nameOptions;
    nameOptions.maxLines = 1;
    nameOptions.overflow = TextOverflow::ellipsis;
    auto *name = new AppText(file.fileName, nameOptions);
    name->setObjectName(QStringLiteral("backupFileName"));
    name->setToolTip(file.fileName);
    texts->addWidget(name);
    auto *details = new QHBoxLayout;
    AppTextOptions small;
    small.style = appTheme().textStyle(AppTextEnum::bodySmall).withColor(baseTheme().textSecondaryColor);
    // "734 KB" reads left to right in Persian too.
    auto *size = new AppText(QChar(0x2066) + sizeText(file.fileSizeBytes) + QChar(0x2069), small);
    size->setObjectName(QStringLiteral("backupFileSize"));
    details->addWidget(size);
    details->addStretch(1);
    auto *date = new AppText(dateText(file, QDate::currentDate()), small);
    date->setObjectName(QStringLiteral("backupFileDate"));
    details->addWidget(date);
    texts->addLayout(details);
    h->addLayout(texts, 1);

    const S &s = S::current();
    auto *menuButton = new QToolButton(row);
    menuButton->setObjectName(QStringLiteral("backupFileMenu"));
    menuButton->setToolTip(s.showMenu());
    menuButton->setIcon(QIcon(KitAssets::renderSvg(KitAssets::iconPath(QStringLiteral("more_vert")), QSize(20, 20),
                                                   baseTheme().textSecondaryColor, menuButton->devicePixelRatioF())));
    menuButton->setIconSize(QSize(20, 20));
    menuButton->setAutoRaise(true);
    menuButton->setFixedSize(32, 32);
    menuButton->setStyleSheet(QStringLiteral("QToolButton { font-size: 18px; color: %1; } QToolButton::menu-indicator { image: none; width: 0; }")
                                  .arg(baseTheme().textSecondaryColor.name()));
    // InstantPopup opens the menu on press, and the stylesheet hides the menu arrow so only the
    // icon shows.
    menuButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(menuButton);
    QAction *rename = menu->addAction(s.rename());
    rename->setObjectName(QStringLiteral("renameAction"));
    QAction *remove = menu->addAction(s.delete_());
    remove->setObjectName(QStringLiteral("deleteAction"));
    // Connected with the screen as context, so these connections end when the screen is destroyed.
    connect(rename, &QAction::triggered, this, [self, file] {
        if (self)
            self->openRename(file);
    });
    connect(remove, &QAction::triggered, this, [self, file] {
        if (self)
            self->openDelete(file);
    });
    menuButton->setMenu(menu);
    h->addWidget(menuButton);
    return row;
}

// Returns the list to the spinner and fetches. On failure it shows a toast, logs and switches to
// the retry view while keeping the previous _files; on success it replaces them.
QCoro::Task<void> ServerBackupFilesScreen::loadFiles()
{
    QPointer<ServerBackupFilesScreen> self(this);
    _loading = true;
    _failed = false;
    rebuild();
    Result<std::vector<BackupFileModel>> files = co_await ServerBackupRepository::listFiles();
    // Stops if the screen was closed during the fetch.
    if (!self)
        co_return;
    if (files.isFailure()) {
        KorvelToast::showErrorToast(this, files.failure().message());
        ZvLogger::log(QStringLiteral("Error backup files screen : ") + files.failure().message());
        _failed = true;
    } else {
        _files = std::move(files).value();
    }
    _loading = false;
    rebuild();
}

// The field starts with the current name. The submit action is set after the dialog opens so it
// can capture the route as a QPointer.
ModalRoute *ServerBackupFilesScreen::openRename(const BackupFileModel &file)
{
    const S &s = S::current();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("renameBackupDialog"));
    auto *v = dialogColumn(content);
    v->addWidget(AppText::titleMedium(s.renameFile()));
    AppTextFieldOptions o;
    o.labelText = s.newFileName();
    o.showCounter = false;
    auto *field = new AppTextField(o);
    field->setObjectName(QStringLiteral("newFileNameField"));
    field->setText(file.fileName);
    v->addWidget(field);
    QPointer<ServerBackupFilesScreen> self(this);
    auto *buttons = new SubmitCancelButtons(s.accept(), {});
    buttons->setObjectName(QStringLiteral("renameButtons"));
    v->addWidget(buttons);
    ModalRoute *route = openAppDialog(content, this, true, 460);
    QPointer<ModalRoute> guarded(route);
    QPointer<SubmitCancelButtons> buttonsGuard(buttons);
    buttons->submitButton()->setAction([self, file, field, guarded, buttonsGuard] {
        if (!self || !guarded)
            return;
        // Trimmed first, so "  a.zip " for a file named a.zip counts as unchanged and just closes
        // the dialog without a request.
        const QString name = field->text().trimmed();
        if (name.isEmpty() || name == file.fileName) {
            guarded->close();
            return;
        }
        // Further submits are ignored while a rename runs; rename sets the flag and clears it
        // after its wait.
        if (self->_renaming)
            return;
        buttonsGuard->setLoading(true);
        (void)self->rename(file, name, guarded);
    });
    return route;
}

// Takes the file and the name by value so the coroutine keeps them across the wait. The dialog is
// a QPointer because it may be closed meanwhile.
QCoro::Task<void> ServerBackupFilesScreen::rename(BackupFileModel file, QString newName, QPointer<ModalRoute> dialog)
{
    QPointer<ServerBackupFilesScreen> self(this);
    _renaming = true;
    const Result<void> renamed = co_await ServerBackupRepository::rename(file.fileName, newName);
    if (!self)
        co_return;
    _renaming = false;
    // The buttons are found through the dialog rather than held directly, so they are touched only
    // while the dialog exists.
    if (dialog)
        if (auto *buttons = dialog->findChild<SubmitCancelButtons *>())
            buttons->setLoading(false);
    if (renamed.isFailure()) {
        KorvelToast::showErrorToast(this, renamed.failure().message()); // the dialog stays for another try
        co_return;
    }
    // Closed before the reload is awaited, so the list's spinner shows without the dialog over it.
    if (dialog)
        dialog->close();
    co_await loadFiles();
}

// Same layout as the rename dialog, with the file name in the question and the submit button in
// the error colour.
ModalRoute *ServerBackupFilesScreen::openDelete(const BackupFileModel &file)
{
    const S &s = S::current();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("deleteBackupDialog"));
    auto *v = dialogColumn(content);
    v->addWidget(AppText::titleMedium(s.deleteBackupFile()));
    v->addWidget(AppText::bodyMedium(s.deleteBackupFileConfirm(file.fileName)));
    SubmitCancelButtonsOptions o;
    o.submitColor = baseTheme().errorColor;
    auto *buttons = new SubmitCancelButtons(s.yes(), {}, o);
    buttons->setObjectName(QStringLiteral("deleteButtons"));
    v->addWidget(buttons);
    ModalRoute *route = openAppDialog(content, this, true, 460);
    QPointer<ServerBackupFilesScreen> self(this);
    QPointer<ModalRoute> guarded(route);
    QPointer<SubmitCancelButtons> buttonsGuard(buttons);
    buttons->submitButton()->setAction([self, file, guarded, buttonsGuard] {
        // A second submit while a delete is running does nothing.
        if (!self || !guarded || self->_deleting)
            return;
        buttonsGuard->setLoading(true);
        (void)self->remove(file, guarded);
    });
    return route;
}

QCoro::Task<void> ServerBackupFilesScreen::remove(BackupFileModel file, QPointer<ModalRoute> dialog)
{
    QPointer<ServerBackupFilesScreen> self(this);
    _deleting = true;
    const Result<void> removed = co_await ServerBackupRepository::remove(file.fileName);
    if (!self)
        co_return;
    _deleting = false;
    if (dialog)
        if (auto *buttons = dialog->findChild<SubmitCancelButtons *>())
            buttons->setLoading(false);
    // On failure the dialog stays open, with its buttons enabled again for another try.
    if (removed.isFailure()) {
        KorvelToast::showErrorToast(this, removed.failure().message());
        co_return;
    }
    (void)loadFiles();
    if (dialog)
        dialog->close();
}

// Covers the window with an overlay during the repository restore, then shows a restart notice and
// returns its route. It returns null if the screen is gone, or after an error toast if the restore
// failed.
QCoro::Task<ModalRoute *> ServerBackupFilesScreen::restore(BackupFileModel file)
{
    QPointer<ServerBackupFilesScreen> self(this);
    QPointer<OverlayLoadingWidget> overlay = new OverlayLoadingWidget(S::current().restoringData(), std::nullopt, window());
    overlay->setObjectName(QStringLiteral("restoreOverlay"));
    overlay->show();
    const Result<RestoreReport> restored = co_await ServerBackupRepository::restore(file.fileName);
    if (overlay)
        overlay->deleteLater();
    if (!self)
        co_return nullptr;
    if (restored.isFailure()) {
        KorvelToast::showErrorToast(this, restored.failure().message());
        co_return nullptr;
    }
    const RestoreReport &report = restored.value();
    const S &s = S::current(); // read after the wait: the language may have changed meanwhile
    // A restore still counts as done when some images could not be downloaded; their number is
    // reported in a warning toast.
    if (!report.imageWarnings.isEmpty())
        KorvelToast::showWarningToast(this, s.restoreImagesNotDownloaded(report.imageWarnings.size()));

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("restartNotice"));
    auto *v = dialogColumn(content);
    v->addWidget(AppText::titleMedium(s.restoreDataSuccess()));
    v->addWidget(AppText::bodyMedium(s.restoreDataRestartNotice()));
    QPointer<QWidget> holder(content);
    // Closing with true is what the screen that pushed this list reads as a finished restore.
    auto *restart = AppButton::filled(
        [holder] {
            if (holder)
                if (ModalRoute *route = ModalRoute::of(holder))
                    route->close(true);
        },
        s.restartApp());
    restart->setObjectName(QStringLiteral("restartButton"));
    v->addWidget(restart);
    ModalRoute *notice = openAppDialog(content, this, false, 460);
    // When the notice closes, this screen is popped with the notice's result, so
    // BackupScreen::onServerListClosed receives true from the restart button and moves to the
    // splash route.
    connect(notice, &ModalRoute::closed, this, [](const QVariant &result) {
        if (auto *nav = AppNavigator::root())
            nav->pop(result);
    });
    co_return notice;
}

} // namespace korvel
