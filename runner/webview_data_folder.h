#pragma once
// The embedded web view keeps its profile (cache, storage) in the folder that
// WEBVIEW2_USER_DATA_FOLDER names; the runner sets it before the app module starts.
#include <QString>

namespace korvel::runner {

inline constexpr char kWebViewDataFolderVariable[] = "WEBVIEW2_USER_DATA_FOLDER";

// When the variable is unset: "korvel/webview2_default" under the user's data folder
// ($XDG_DATA_HOME, else ~/.local/share), created with its parents (a failure is ignored), and the
// variable set to it for this process. An existing value is left alone and nothing is created.
// Answers the variable's value afterwards (empty when no data folder is known).
QString prepareWebViewDataFolder();

} // namespace korvel::runner
