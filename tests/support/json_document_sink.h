#pragma once
// Builds a JSON document from the engine's one-pass reader, as the library's own parser would: the
// fake server reads requests with it (the library's ordered objects copy every member each time
// they grow, which is slow on large requests), and the reader's tests compare documents with it.
#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "datastore/json_event_reader.h"

namespace korvel::test {

class JsonDocumentSink final : public JsonEventSink {
public:
    using Json = nlohmann::ordered_json;
    Json root;

    void onNull() override { put(Json(nullptr)); }
    void onBoolean(bool v) override { put(Json(v)); }
    void onInteger(long long v) override { put(Json(std::int64_t(v))); }
    void onUnsigned(unsigned long long v) override { put(Json(std::uint64_t(v))); }
    void onFloat(double v) override { put(Json(v)); }
    void onString(std::string &v) override { put(Json(std::move(v))); }
    void onStartObject() override
    {
        Json *object = put(Json::object());
        object->get_ref<Json::object_t &>().reserve(32);
        _stack.push_back(object);
    }
    void onKey(std::string &k) override { _key = k; }
    void onEndObject() override { _stack.pop_back(); }
    void onStartArray() override { _stack.push_back(put(Json::array())); }
    void onEndArray() override { _stack.pop_back(); }

    // The document of `text`, or none when the reader refuses it.
    static std::optional<Json> read(const char *begin, const char *end)
    {
        JsonDocumentSink sink;
        try {
            readJsonEvents(begin, end, sink);
        } catch (const std::runtime_error &) {
            return std::nullopt;
        }
        return std::move(sink.root);
    }

private:
    Json *put(Json v)
    {
        if (_stack.empty()) {
            root = std::move(v);
            return &root;
        }
        Json &top = *_stack.back();
        if (top.is_array()) {
            top.push_back(std::move(v));
            return &top.back();
        }
        Json &slot = top[_key];
        slot = std::move(v);
        return &slot;
    }
    std::vector<Json *> _stack;
    std::string _key;
};

} // namespace korvel::test
