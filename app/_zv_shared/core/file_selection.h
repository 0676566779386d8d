#pragma once
// Asking the user for one file to open, through the chooser a feature was given (tests hand in
// their own) or else the host's.
#include <QList>
#include <QString>
#include <optional>

#include "platform/file_selector_channel.h"

namespace korvel {

class FileSelection {
public:
    // The chooser to use: `chosen` when set, otherwise the host's; none without a host.
    static platform::FileSelectorChannel *selector(platform::FileSelectorChannel *chosen);
    // The picked path; none when the dialog was cancelled, gave an empty path, or no chooser exists.
    // The dialog opens in `initialFolder` when one is given.
    static std::optional<QString> openOne(platform::FileSelectorChannel *chosen, const QString &title,
                                          const QList<platform::FileTypeFilter> &filters,
                                          const QString &initialFolder = {});
};

} // namespace korvel
