/*
 * Chooses the web view profile folder before the app module starts. An existing variable value is
 * returned unchanged; otherwise a folder under the data home is derived, created and exported for
 * this process.
 */
#include "webview_data_folder.h"

#include <QDir>

namespace korvel::runner {

QString prepareWebViewDataFolder()
{
    if (qEnvironmentVariableIsSet(kWebViewDataFolderVariable))
        return qEnvironmentVariable(kWebViewDataFolderVariable);

    // Read the XDG variables directly: no application object exists yet at this point.
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME counts as unset, so HOME=/h gives
    // /h/.local/share/korvel/webview2_default.
    if (dataHome.isEmpty() || QDir::isRelativePath(dataHome)) {
        const QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty())
            return {};
        dataHome = QDir(home).filePath(".local/share");
    }
    const QString folder = QDir::cleanPath(dataHome + "/korvel/webview2_default");
    QDir().mkpath(folder);
    qputenv(kWebViewDataFolderVariable, QFile::encodeName(folder));
    return folder;
}

} // namespace korvel::runner
