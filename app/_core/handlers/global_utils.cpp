/*
 * Puts exported files into the user's downloads folder and can then tell the user where they went.
 * saveInDownloadFolder picks the first free name, adding a counter to the stem. copyExclusive
 * writes the file beside it under a hidden temporary name and renames it into place.
 * saveInDownloadFolderInWindows adds a dialog that can open the containing folder through reveal,
 * which a hook set by setRevealInFileManager can replace.
 */
#include "_core/handlers/global_utils.h"

#include <QCoro/QCoroSignal>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>
#include <QVBoxLayout>

#include "logger/zv_logger.h"
#include "generated/l10n.h"

namespace korvel {

namespace {

std::function<bool(const QString &)> &revealHook()
{
    // Empty unless set; when empty, reveal uses the desktop services.
    static std::function<bool(const QString &)> hook;
    return hook;
}

bool reveal(const QString &filePath)
{
    if (revealHook())
        return revealHook()(filePath);
    // Opens the folder that holds the file; the file itself is not selected.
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
    // The temporary file sits in the target's own folder, so the final rename stays within one
    // directory.
    QTemporaryFile out(targetInfo.dir().filePath(QStringLiteral(".") + targetInfo.fileName() + QStringLiteral(".XXXXXX.part")));
    if (!out.open()) {
        *error = out.errorString();
        return false;
    }
    // Kept on close so it can be renamed; every failure path below removes it by hand.
    out.setAutoRemove(false);
    const QString partial = out.fileName();
    char buffer[64 * 1024];
    while (!in.atEnd()) {
        const qint64 n = in.read(buffer, sizeof buffer);
        // A read error or a short write abandons the copy.
        if (n < 0 || out.write(buffer, n) != n) {
            *error = n < 0 ? in.errorString() : out.errorString();
            out.close();
            QFile::remove(partial);
            return false;
        }
    }
    if (!out.flush()) {
        *error = out.errorString();
        out.close();
        QFile::remove(partial);
        return false;
    }
    out.close();
    // QFile::rename does not replace an existing file, so a name taken meanwhile makes it fail
    // instead of overwriting.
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
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/Downloads");
    // Created if missing; a failure here shows up later as a copy error.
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
    // A leading dot is not an extension: ".env" keeps its whole name as the stem, while
    // "report.tar.gz" splits into "report.tar" and ".gz".
    const QString extension = dot > 0 ? fileName.mid(dot) : QString();
    const QString stem = dot > 0 ? fileName.left(dot) : fileName;

    QString target = QDir(folder).filePath(fileName);
    QString error;
    // "report.pdf" already present gives "report(1).pdf", then "report(2).pdf" and so on; the
    // counter only grows when the name is an existing file or was taken during the copy.
    for (int counter = 0;; ) {
        if (!QFileInfo(target).isFile()) {
            bool taken = false;
            if (!fileName.isEmpty() && copyExclusive(sourcePath, target, &error, &taken))
                break;
            if (!taken) {
                // An empty name is never copied and ends here as a failure.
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
    // The context may be destroyed while this coroutine waits, so it is reached only through the
    // guard.
    QPointer<QWidget> guard(context);
    Result<QString> saved = saveInDownloadFolder(sourcePath);
    // A failed save, or a context that is gone or hidden, returns the result with no dialog.
    if (saved.isFailure() || !guard || !guard->isVisible())
        co_return saved;

    const QString target = saved.value();
    auto *dialog = new QDialog(guard->window());
    dialog->setObjectName(QStringLiteral("downloadSavedDialog"));
    auto *layout = new QVBoxLayout(dialog);
    auto *title = new QLabel(S::current().successfullyDownloaded(), dialog);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    layout->addWidget(title);
    auto *path = new QLabel(target, dialog);
    path->setObjectName(QStringLiteral("savedPath"));
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    path->setLayoutDirection(Qt::LeftToRight);
    // The path keeps left-to-right order even in a right-to-left interface.
    path->setAlignment(Qt::AlignCenter | Qt::AlignAbsolute);
    path->setWordWrap(true);
    QFont small = path->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    path->setFont(small);
    layout->addWidget(path);
    auto *divider = new QFrame(dialog);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);
    auto *buttons = new QHBoxLayout();
    auto *open = new QPushButton(S::current().openFileFolder(), dialog);
    open->setObjectName(QStringLiteral("openFileFolder"));
    auto *cancel = new QPushButton(S::current().cancel(), dialog);
    cancel->setObjectName(QStringLiteral("cancel"));
    for (QPushButton *b : {open, cancel})
        b->setFlat(true);
    auto *between = new QFrame(dialog);
    between->setFrameShape(QFrame::VLine);
    buttons->addWidget(open, 1);
    buttons->addWidget(between);
    buttons->addWidget(cancel, 1);
    layout->addLayout(buttons);

    QObject::connect(open, &QPushButton::clicked, dialog, [dialog, target] {
        dialog->accept();
        // The dialog is accepted first; a folder that cannot be opened only logs a warning.
        if (!reveal(target))
            ZvLogger::warning(QStringLiteral("open folder failed"), QStringLiteral("Export"),
                              QStringLiteral("the file manager could not be started"));
    });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // Opened window-modal without blocking; the coroutine waits for finished below.
    dialog->open();
    // Deleted only after the wait: deleting on close would drop the wake-up queued on it.
    QPointer<QDialog> alive(dialog);
    // A negative timeout waits with no time limit.
    co_await qCoro(dialog, &QDialog::finished, std::chrono::milliseconds(-1));
    if (alive)
        alive->deleteLater();
    // The saved path is returned whichever button closed the dialog.
    co_return saved;
}

} // namespace korvel
