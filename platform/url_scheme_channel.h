#pragma once
// Registration of a URL scheme for the current user, so that opening such a link starts this
// program with the link as its one argument.
#include <QString>

namespace korvel::platform {

class UrlSchemeChannel {
public:
    virtual ~UrlSchemeChannel() = default;
    // Writes the desktop entry and asks the desktop to use it for the scheme. The runner does
    // this for "korvel" at every start; calling it again is harmless. False for a scheme that
    // is not a plain URL scheme name or when the desktop entry cannot be written.
    virtual bool registerScheme(const QString &scheme) = 0;
};

} // namespace korvel::platform
