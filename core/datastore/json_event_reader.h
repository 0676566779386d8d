#pragma once
// A strict one-pass JSON reader that hands its events to a handler with the event interface of
// nlohmann's SAX parser (null, boolean, number_integer, number_unsigned, number_float, string,
// start_object, key, end_object, start_array, end_array). It accepts and rejects what that parser
// does (RFC 8259; UTF-8 checked; a UTF-8 byte order mark skipped) and gives the same values, but
// reads large sync answers several times faster. Nesting is kept on a heap stack, so deep input
// cannot exhaust the call stack. Throws std::runtime_error naming the byte where reading stopped.
#include <string>
#include <vector>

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

// Where a reading of array elements stopped: at the start of an element, or at the array's
// closing bracket (`arrayEnded`), which is left to be read.
struct JsonElementsStop {
    const char *at = nullptr;
    bool arrayEnded = false;
};

// Lets the elements of large arrays be read in pieces elsewhere (on other threads) while a
// document is read. Consulted when an element of an array is about to start at one of the
// split places; answers where reading goes on: the same place (the element is read as usual),
// a later element start (the ones before it were read elsewhere; handed over as a split place
// again when it is one), or the array's closing bracket. Events of elements read elsewhere are
// not handed to the document's sink.
class JsonSplitHandler {
public:
    virtual ~JsonSplitHandler() = default;
    virtual JsonElementsStop atSplit(const char *at) = 0;
};

// readJsonEvents with split places (ascending) and their handler.
void readJsonEvents(const char *begin, const char *end, JsonEventSink &sink, const std::vector<const char *> &splits,
                    JsonSplitHandler &handler);

// Reads the elements of an array from the start of one (`elementBegin`, inside the document
// from `documentBegin` to `end`, which error texts count bytes from) up to an element that
// starts exactly at `stopAt` or to the array's closing bracket. Throws like readJsonEvents.
JsonElementsStop readJsonArrayElements(const char *documentBegin, const char *elementBegin, const char *end,
                                       const char *stopAt, JsonEventSink &sink);

} // namespace korvel
