#pragma once
// A strict one-pass JSON reader that hands its events to a handler with the event interface of
// nlohmann's SAX parser (null, boolean, number_integer, number_unsigned, number_float, string,
// start_object, key, end_object, start_array, end_array). It accepts and rejects what that parser
// does (RFC 8259; UTF-8 checked; a UTF-8 byte order mark skipped) and gives the same values, but
// reads large sync answers several times faster. Nesting is kept on a heap stack, so deep input
// cannot exhaust the call stack. Throws std::runtime_error naming the byte where reading stopped.
#include <string>

namespace korvel {

class JsonEventSink {
public:
    virtual ~JsonEventSink() = default;
    virtual void onNull() = 0;
    virtual void onBoolean(bool value) = 0;
    virtual void onInteger(long long value) = 0;           // negative integers
    virtual void onUnsigned(unsigned long long value) = 0; // integers from 0
    virtual void onFloat(double value) = 0;
    virtual void onString(std::string &value) = 0; // may be moved from
    virtual void onStartObject() = 0;
    virtual void onKey(std::string &key) = 0;
    virtual void onEndObject() = 0;
    virtual void onStartArray() = 0;
    virtual void onEndArray() = 0;
};

void readJsonEvents(const char *begin, const char *end, JsonEventSink &sink);

} // namespace korvel
