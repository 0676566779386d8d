/*
 * Asks for one file to open through an injected file chooser, or the host's, and turns every
 * failure into none.
 */
#include "_zv_shared/core/file_selection.h"

#include "platform/host_services.h"

namespace korvel {

// An explicit chooser wins over the host's, so callers can hand in their own.
platform::FileSelectorChannel *FileSelection::selector(platform::FileSelectorChannel *chosen)
{
    if (chosen)
        return chosen;
    if (auto *host = platform::HostServices::current())
        return &host->fileSelector();
    return nullptr;
}

std::optional<QString> FileSelection::openOne(platform::FileSelectorChannel *chosen, const QString &title,
                                              const QList<platform::FileTypeFilter> &filters,
                                              const QString &initialFolder)
{
    platform::FileSelectorChannel *s = selector(chosen);
    if (!s)
        return std::nullopt;
    const std::optional<QString> path = s->openFile(title, filters, initialFolder);
    // An empty path is treated like a cancelled dialog.
    if (!path || path->isEmpty())
        return std::nullopt;
    return path;
}

} // namespace korvel
