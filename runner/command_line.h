#pragma once
#include <QStringList>

namespace korvel::runner {

// The arguments after the program path, decoded as UTF-8 in their order; an argument that is not
// valid UTF-8 becomes an empty string rather than a mangled one.
QStringList commandLineArguments(int argc, char **argv);

} // namespace korvel::runner
