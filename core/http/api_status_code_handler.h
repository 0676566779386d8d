#pragma once
// What a failed call's status code (the server's "status" or the HTTP status) asks of the app.
#include <optional>

namespace korvel {

enum class ApiAction { showMessage, logout, none };

class ApiStatusCodeHandler {
public:
    // 0 gives none; -122 and 401 give logout; every other code, and no code, give showMessage.
    static ApiAction getAction(std::optional<int> statusCode);
};

} // namespace korvel
