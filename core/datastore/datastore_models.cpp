#include "datastore/datastore_models.h"

#include <cmath>
#include <stdexcept>

namespace korvel {

using Json = nlohmann::ordered_json;

QString syncPhaseName(SyncPhase phase)
{
    switch (phase) {
    case SyncPhase::sendingRequest:
        return QStringLiteral("sendingRequest");
    case SyncPhase::receivingResponse:
        return QStringLiteral("receivingResponse");
    case SyncPhase::updatingTable:
        return QStringLiteral("updatingTable");
    }
    return QString();
}

QString syncPhaseText(SyncPhase phase) { return QStringLiteral("SyncPhase.") + syncPhaseName(phase); }

qint64 SyncResult::totalSent() const
{
    qint64 n = 0;
    for (const auto &t : tables)
        n += t.sent;
    return n;
}
qint64 SyncResult::totalReceived() const
{
    qint64 n = 0;
    for (const auto &t : tables)
        n += t.received;
    return n;
}
qint64 SyncResult::totalResolved() const
{
    qint64 n = 0;
    for (const auto &t : tables)
        n += t.resolved;
    return n;
}
qint64 SyncResult::totalDeleted() const
{
    qint64 n = 0;
    for (const auto &t : tables)
        n += t.deleted;
    return n;
}

SyncResult SyncResult::skippedResult(const QString &error)
{
    SyncResult r;
    r.success = false;
    r.errors << (error.isEmpty() ? QStringLiteral("A sync is already in progress.") : error);
    r.skipped = true;
    return r;
}

namespace {

QString text(const Json &v) { return QString::fromStdString(v.get<std::string>()); }

// The integer part of a number.
qint64 integerPart(const Json &v)
{
    if (v.is_number_integer())
        return v.get<qint64>();
    return qint64(std::trunc(v.get<double>()));
}

const Json &required(const Json &obj, const char *key)
{
    auto it = obj.find(key);
    if (it == obj.end())
        throw std::runtime_error(std::string("missing required key \"") + key + "\"");
    return *it;
}

qint64 requiredNumber(const Json &obj, const char *key)
{
    const Json &v = required(obj, key);
    if (!v.is_number())
        throw std::runtime_error(std::string("\"") + key + "\" is not a number");
    return integerPart(v);
}

qint64 optionalNumber(const Json &obj, const char *key, qint64 fallback)
{
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return fallback;
    if (!it->is_number())
        throw std::runtime_error(std::string("\"") + key + "\" is not a number");
    return integerPart(*it);
}

Json requiredArray(Json &obj, const char *key)
{
    auto it = obj.find(key);
    if (it == obj.end())
        throw std::runtime_error(std::string("missing required key \"") + key + "\"");
    if (!it->is_array())
        throw std::runtime_error(std::string("\"") + key + "\" is not an array");
    return std::move(*it);
}

SyncTableResponse tableFromJson(Json &t)
{
    if (!t.is_object())
        throw std::runtime_error("a table of the answer is not an object");
    SyncTableResponse r;
    r.status = int(requiredNumber(t, "status"));
    if (auto it = t.find("error"); it != t.end())
        r.error = SyncResponse::normalizeError(*it);
    const Json &name = required(t, "name");
    if (!name.is_string())
        throw std::runtime_error("\"name\" is not text");
    r.name = text(name);
    r.syncServerDate = requiredNumber(t, "sync_server_date");
    r.syncClientDate = requiredNumber(t, "sync_client_date");
    r.newToClient = requiredArray(t, "new_to_client");
    r.newToServer = requiredArray(t, "new_to_server");
    for (const Json &ack : r.newToServer)
        if (!ack.is_object())
            throw std::runtime_error("an element of \"new_to_server\" is not an object");
    r.deleted = requiredArray(t, "deleted");
    if (auto it = t.find("warnings"); it != t.end() && !it->is_null()) {
        if (!it->is_array())
            throw std::runtime_error("\"warnings\" is not an array");
        for (const Json &w : *it) {
            if (!w.is_string())
                throw std::runtime_error("a warning is not text");
            r.warnings << text(w);
        }
    }
    const Json &checksum = required(t, "checksum");
    if (!checksum.is_string())
        throw std::runtime_error("\"checksum\" is not text");
    r.checksum = text(checksum);
    requiredNumber(t, "duration_ms");
    return r;
}

} // namespace

std::optional<QString> SyncResponse::normalizeError(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_string()) {
        const QString t = text(value).trimmed();
        return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
    }
    if (value.is_object() || value.is_array()) {
        if (value.empty())
            return std::nullopt;
        return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
    return QString::fromStdString(value.dump());
}

SyncResponse SyncResponse::fromJson(Json json)
{
    if (!json.is_object())
        throw std::runtime_error("the answer is not a JSON object");
    SyncResponse r;
    if (auto it = json.find("status"); it != json.end() && !it->is_null()) {
        if (!it->is_number())
            throw std::runtime_error("\"status\" is not a number");
        r.status = int(integerPart(*it));
    }
    if (auto it = json.find("tables"); it != json.end() && !it->is_null()) {
        if (!it->is_array())
            throw std::runtime_error("\"tables\" is not an array");
        for (Json &t : *it)
            r.tables.push_back(tableFromJson(t));
    }
    if (auto it = json.find("error"); it != json.end())
        r.error = normalizeError(*it);
    if (auto it = json.find("error_localized"); it != json.end())
        r.errorLocalized = normalizeError(*it);
    r.durationMs = optionalNumber(json, "duration_ms", 0);
    r.serverTime = optionalNumber(json, "server_time", 0);
    return r;
}

// ---- error texts ----

QString DatastoreSyncError::messageForException(ExceptionKind kind)
{
    switch (kind) {
    case ExceptionKind::timeout:
        return QStringLiteral("The sync timed out. Please check your connection and try again.");
    case ExceptionKind::connection:
        return QStringLiteral("Couldn't reach the sync server. Please check your internet connection.");
    case ExceptionKind::other:
        break;
    }
    return QStringLiteral("Sync failed. Please try again.");
}

QString DatastoreSyncError::messageForHttp(int statusCode)
{
    if (statusCode == 401 || statusCode == 403)
        return QStringLiteral("Your session is no longer valid. Please sign in again.");
    if (statusCode == 429)
        return QStringLiteral("Too many sync attempts. Please wait a moment and try again.");
    if (statusCode < 500)
        return QStringLiteral("Sync failed (HTTP %1). Please try again.").arg(statusCode);
    return QStringLiteral("The sync server is temporarily unavailable. Please try again later.");
}

namespace {
std::optional<QString> clean(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed();
    const QString lower = t.toLower();
    if (t.isEmpty() || lower == QLatin1String("{}") || lower == QLatin1String("[]") || lower == QLatin1String("null")
        || lower == QLatin1String("[object object]"))
        return std::nullopt;
    return t;
}
} // namespace

QString DatastoreSyncError::messageFor(const std::optional<QString> &error, const std::optional<QString> &errorLocalized,
                                       int status)
{
    const auto e = clean(error);
    const auto l = clean(errorLocalized);
    if (status == -368 || status == -500) {
        if (e && l && *e != *l)
            return *l + QStringLiteral(" (") + *e + QStringLiteral(")");
        if (l)
            return *l;
        if (e)
            return *e;
    }
    switch (status) {
    case -2:
        return QStringLiteral("The sync request was rejected as invalid. Please update the app and try again.");
    case -9:
        return QStringLiteral("A server database error occurred during sync. Please try again later.");
    case -11:
        return QStringLiteral("Your session is invalid. Please sign in again.");
    case -314:
        return QStringLiteral("Your membership is not active. Please ask the license owner to activate it.");
    case -365:
        return QStringLiteral("Another device is already syncing. Please try again in a moment.");
    case -366:
        return QStringLiteral("Your data is being moved on the server. Please try again in a few minutes.");
    case -367:
        return QStringLiteral("Sync storage isn't ready yet. Please try again later.");
    case -368:
    case -500:
        return QStringLiteral("The server couldn't complete the sync. Please try again later.");
    default:
        break;
    }
    if (l)
        return *l;
    if (e)
        return *e;
    if (status != 0)
        return QStringLiteral("Sync failed (code %1).").arg(status);
    return QStringLiteral("Sync failed. Please try again.");
}

} // namespace korvel
