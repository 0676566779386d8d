/*
 * Builds Qt name filters from the caller's type filters and runs a modal open dialog that returns
 * at most one existing file.
 */
#include "file_selector_plugin.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace korvel::runner {

QStringList FileSelectorPlugin::nameFilters(const QList<platform::FileTypeFilter> &filters)
{
    // Example: extensions {".png", "jp*g", "jpg"} give "*.png *.jpg". One leading dot is stripped,
    // and an extension with any character other than letters, digits, underscore, plus and minus
    // is dropped.
    static const QRegularExpression plain("^[A-Za-z0-9_+-]+$");
    QStringList result;
    for (const auto &filter : filters) {
        QStringList patterns;
        for (QString ext : filter.extensions) {
            if (ext.startsWith('.'))
                ext.remove(0, 1);
            // An extension with wildcards or brackets would widen or break the filter.
            if (plain.match(ext).hasMatch())
                patterns << "*." + ext;
        }
        // A filter left with no valid extension is dropped entirely; when every filter is dropped,
        // the dialog keeps its default filter.
        if (!patterns.isEmpty())
            result << QString("%1 (%2)").arg(filter.label, patterns.join(' '));
    }
    return result;
}

std::optional<QString> FileSelectorPlugin::openFile(const QString &title,
                                                    const QList<platform::FileTypeFilter> &filters,
                                                    const QString &initialFolder)
{
    // _window is a QPointer, so a destroyed window leaves the dialog without a parent.
    QFileDialog dialog(_window, title, initialFolder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Qt's own dialog: the same on every desktop and usable without a portal.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QStringList names = nameFilters(filters);
    if (!names.isEmpty())
        dialog.setNameFilters(names);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = dialog.selectedFiles().first();
    // Cancel, an empty selection or a path that is not a regular file all give no result.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

} // namespace korvel::runner
