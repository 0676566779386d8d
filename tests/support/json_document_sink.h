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
    // Members with this name are left out of the document, with everything in their values (the
    // text is still read, and refused when it is no JSON). Empty: every member is kept.
    std::string leftOut;

    void onNull() override { put(Json(nullptr)); }
    void onBoolean(bool v) override { put(Json(v)); }
    void onInteger(long long v) override { put(Json(std::int64_t(v))); }
    void onUnsigned(unsigned long long v) override { put(Json(std::uint64_t(v))); }
    void onFloat(double v) override { put(Json(v)); }
    void onString(std::string &v) override { put(Json(std::move(v))); }
    void onStartObject() override
    {
        if (skipping(+1))
            return;
        Json *object = put(Json::object());
        object->get_ref<Json::object_t &>().reserve(32);
        _stack.push_back(object);
    }
    void onKey(std::string &k) override
    {
        if (_skipDepth > 0)
            return;
        _key = k;
        _skipNext = !leftOut.empty() && k == leftOut;
    }
    void onEndObject() override
    {
        if (!skipping(-1))
            _stack.pop_back();
    }
    void onStartArray() override
    {
        if (!skipping(+1))
            _stack.push_back(put(Json::array()));
    }
    void onEndArray() override
    {
        if (!skipping(-1))
            _stack.pop_back();
    }

    // The document of `text`, or none when the reader refuses it.
    static std::optional<Json> read(const char *begin, const char *end, std::string leftOut = {})
    {
        JsonDocumentSink sink;
        sink.leftOut = std::move(leftOut);
        try {
            readJsonEvents(begin, end, sink);
        } catch (const std::runtime_error &) {
            return std::nullopt;
        }
        return std::move(sink.root);
    }

private:
    // Inside a left-out value, or opening or closing one (`step` +1 or -1): true, and the event
    // is not put into the document.
    bool skipping(int step)
    {
        if (_skipNext && step > 0) {
            _skipNext = false;
            _skipDepth = 1;
            return true;
        }
        if (_skipDepth == 0)
            return false;
        _skipDepth += step;
        return true;
    }

    Json *put(Json v)
    {
        if (_skipNext || _skipDepth > 0) {
            _skipNext = false; // a left-out scalar
            return nullptr;
        }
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
    bool _skipNext = false;
    int _skipDepth = 0;
};

} // namespace korvel::test
