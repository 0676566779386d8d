#pragma once
// File open dialogs.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvel::platform {

struct FileTypeFilter {
    QString label;          // e.g. "Images"
    QStringList extensions; // without dots, e.g. {"png", "jpg"}
};

class FileSelectorChannel {
public:
    virtual ~FileSelectorChannel() = default;
    // Asks the user for one existing file; none when the dialog is cancelled. Modal over the main
    // window: the event loop keeps running while it is open.
    virtual std::optional<QString> openFile(const QString &title,
                                            const QList<FileTypeFilter> &filters,
                                            const QString &initialFolder = {}) = 0;
};

} // namespace korvel::platform
