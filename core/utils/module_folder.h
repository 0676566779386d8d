#pragma once
// The data folder: where the engine's own library was loaded from. The assets and the modules
// loaded on first use (the JavaScript engine, the report view, the story player) lie in it.
#include <QString>

namespace korvel {

QString moduleFolder();

} // namespace korvel
