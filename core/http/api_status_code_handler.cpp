/*
 * Maps a status code to the app's action through a fixed switch that keeps no state.
 */
#include "http/api_status_code_handler.h"

namespace korvel {

ApiAction ApiStatusCodeHandler::getAction(std::optional<int> statusCode)
{
    if (!statusCode)
        return ApiAction::showMessage;
    switch (*statusCode) {
    case 0:
        return ApiAction::none;
    case -122:
    case 401:
        return ApiAction::logout;
    default:
        return ApiAction::showMessage;
    }
}

} // namespace korvel
