#pragma once
// Why a group has no raas. A calculator never refuses a group: it reports the reason and leaves
// the raas fields at zero, so a list can show the group without a raas and go on with the others.

namespace korvel {

enum class RaasAvailability {
    available,
    noRows,        // the group has no live cheques or invoice rows
    noStartDate,   // a cheque group that is not advanced and has no start date
    invalidNumber, // an amount or percent that is not a finite number
};

} // namespace korvel
