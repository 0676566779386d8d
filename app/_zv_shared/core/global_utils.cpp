/*
 * Saves produced files into the user's downloads folder and can then show a dialog offering to
 * open that folder. saveInDownloadFolder picks the first name that is not yet taken and copies the
 * file there with copyExclusive. saveInDownloadFolderInWindows adds the dialog when the calling
 * widget is still visible. Opening the folder goes through a replaceable reveal hook.
 */
#include "_zv_shared/core/global_utils.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>
#include <QVBoxLayout>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/submit_cancel_buttons.h"
#include "logger/zv_logger.h"
#include "generated/l10n.h"

namespace korvel {

namespace {

std::function<bool(const QString &)> &revealHook()
{
    // The hook is empty until setRevealInFileManager installs one; while empty, reveal() opens the
    // containing folder through QDesktopServices.
    static std::function<bool(const QString &)> hook;
    return hook;
}

bool reveal(const QString &filePath)
{
    if (revealHook())
        return revealHook()(filePath);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(filePath).absolutePath()));
}

// Copies into a file that must not exist yet; false with the reason when it does or on error.
// The copy is written under a temporary name beside the target and renamed into place only when
// complete (never over an existing file), so no one can open half of it under its name.
bool copyExclusive(const QString &source, const QString &target, QString *error, bool *taken)
{
    *taken = false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return false;
    }
    const QFileInfo targetInfo(target);
    // The temporary file is a dot-prefixed ".part" name in the target's own folder, so the final
    // rename stays within one folder and one file system.
    QTemporaryFile out(targetInfo.dir().filePath(QStringLiteral(".") + targetInfo.fileName() + QStringLiteral(".XXXXXX.part")));
    if (!out.open()) {
        *error = out.errorString();
        return false;
    }
    // Auto-remove is turned off so the temporary file survives close() and can be renamed; every
    // failure path after this deletes it explicitly.
    out.setAutoRemove(false);
    const QString partial = out.fileName();
    char buffer[64 * 1024];
    while (!in.atEnd()) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0 || out.write(buffer, n) != n) {
            *error = n < 0 ? in.errorString() : out.errorString();
            out.close();
            QFile::remove(partial);
            return false;
        }
    }
    // Data still buffered is written before the close and rename; a flush failure is handled like
    // a write failure.
    if (!out.flush()) {
        *error = out.errorString();
        out.close();
        QFile::remove(partial);
        return false;
    }
    out.close();
    if (!QFile::rename(partial, target)) {
        // Someone else created a file of that name meanwhile: the name is taken, try the next.
        *taken = QFileInfo(target).isFile();
        *error = QStringLiteral("cannot put the copy in place");
        QFile::remove(partial);
        return false;
    }
    return true;
}

} // namespace

void GlobalUtils::setRevealInFileManager(std::function<bool(const QString &)> r) { revealHook() = std::move(r); }

QString GlobalUtils::downloadsFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // If the platform reports no download location, the home folder's Downloads is used, and
    // mkpath creates it if needed.
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/Downloads");
    QDir().mkpath(dir);
    return dir;
}

Result<QString> GlobalUtils::saveInDownloadFolder(const QString &sourcePath)
{
    const QString folder = downloadsFolder();
    // Only the base name of the produced file is used: a name can never lead out of the folder.
    const QFileInfo info(sourcePath);
    const QString fileName = info.fileName();
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 does not count as an extension, so ".bashrc" keeps its whole name as the
    // stem and the next name is ".bashrc(1)".
    const QString extension = dot > 0 ? fileName.mid(dot) : QString();
    const QString stem = dot > 0 ? fileName.left(dot) : fileName;

    QString target = QDir(folder).filePath(fileName);
    QString error;
    // The loop ends only on a successful copy or by returning an error. An existing file, or one
    // that appears during the copy, moves on to the next name: "report.pdf", then "report(1).pdf",
    // "report(2).pdf", and so on.
    for (int counter = 0;; ) {
        if (!QFileInfo(target).isFile()) {
            bool taken = false;
            if (!fileName.isEmpty() && copyExclusive(sourcePath, target, &error, &taken))
                break;
            // Any failure other than a taken name, including an empty file name, is logged and
            // returned as a failure.
            if (!taken) {
                if (fileName.isEmpty())
                    error = QStringLiteral("no file name");
                ZvLogger::error(QStringLiteral("saveInDownloadFolderInWindows failed"), QStringLiteral("Export"), error,
                                std::nullopt, {{QStringLiteral("source"), sourcePath}, {QStringLiteral("target"), target}});
                return FailureModel(error);
            }
        }
        ++counter;
        target = QDir(folder).filePath(stem + QStringLiteral("(%1)").arg(counter) + extension);
    }
    ZvLogger::event(QStringLiteral("file saved"), QStringLiteral("Export"), {{QStringLiteral("target"), target}});
    return target;
}

QCoro::Task<Result<QString>> GlobalUtils::saveInDownloadFolderInWindows(QString sourcePath, QWidget *context)
{
    QPointer<QWidget> guard(context);
    Result<QString> saved = saveInDownloadFolder(sourcePath);
    // The dialog is skipped, and the save result returned as it is, when saving failed or the
    // context widget is gone or hidden.
    if (saved.isFailure() || !guard || !guard->isVisible())
        co_return saved;

    const QString target = saved.value();
    const S &s = S::current();
    // The kit's dialog over the page: the file is already saved, so the second button closes it.
    auto *content = new QWidget();
    content->setObjectName(QStringLiteral("downloadSavedDialog"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 24, 0, 0);
    layout->setSpacing(12);
    AppTextOptions titleOptions;
    titleOptions.textAlign = Qt::AlignHCenter;
    auto *title = AppText::titleMedium(s.successfullyDownloaded(), titleOptions, content);
    title->setObjectName(QStringLiteral("savedTitle"));
    layout->addWidget(title);
    auto *path = new QLabel(target, content);
    path->setObjectName(QStringLiteral("savedPath"));
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The path is laid out left to right with absolute centring, so it reads the same in
    // right-to-left interfaces.
    path->setLayoutDirection(Qt::LeftToRight);
    path->setAlignment(Qt::AlignCenter | Qt::AlignAbsolute);
    path->setWordWrap(true);
    QPalette palette = path->palette();
    palette.setColor(QPalette::WindowText, baseTheme().textTertiaryColor);
    path->setPalette(palette);
    path->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(path);
    QPointer<QWidget> holder(content);
    SubmitCancelButtonsOptions buttons;
    buttons.cancelText = s.close();
    // The open-folder button closes the dialog first, if it still exists, and then asks the reveal
    // hook to open the folder; a failure there is only logged.
    auto *bar = new SubmitCancelButtons(s.openFileFolder(), [holder, target] {
        if (holder)
            if (auto *route = ModalRoute::of(holder))
                route->close();
        if (!reveal(target))
            ZvLogger::warning(QStringLiteral("open folder failed"), QStringLiteral("Export"),
                              QStringLiteral("the file manager could not be started"));
    }, buttons, content);
    bar->submitButton()->setObjectName(QStringLiteral("openFileFolder"));
    bar->cancelButton()->setObjectName(QStringLiteral("closeSavedDialog"));
    layout->addWidget(bar);
    // The result returned after the dialog is the same saved path, whichever button was used.
    co_await showAppDialog(content, guard);
    co_return saved;
}

} // namespace korvel
