#pragma once
// Random version-4 identifiers for the account (the installation's client identifier).
#include <QString>

#include "media_store/uuid_utils.h"

namespace korvel {

class PaymentUuid {
public:
    // 36 lower-case characters, 8-4-4-4-12, drawn from the operating system's secure source.
    static QString v4() { return UuidUtils::generate(); }
};

} // namespace korvel
