#pragma once
// A listener registered on a channel is removed again with the id its registration returned.
#include <QtGlobal>

namespace korvel::platform {

using SubscriptionId = quint64;

} // namespace korvel::platform
