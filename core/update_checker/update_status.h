#pragma once
// What the backend says of the running build: a forced update, no update, or an optional one.
#include <QString>
#include <optional>

namespace korvel {

enum class UpdateStatus { force_update, updated, needs_update };

// "UpdateStatus.force_update", "UpdateStatus.updated", "UpdateStatus.needs_update"
QString updateStatusText(UpdateStatus status);
// The wire text of the answer; any other text gives none.
std::optional<UpdateStatus> updateStatusFromWire(const QString &text);

} // namespace korvel
