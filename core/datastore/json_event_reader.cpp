#include "datastore/json_event_reader.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <stdexcept>
#include <vector>

#include "utils/short_text.h"

namespace korvel {

namespace {

class Reader {
public:
    Reader(const char *begin, const char *end, JsonEventSink &sink) : _begin(begin), _p(begin), _end(end), _sink(sink) {}

    // Reading starts at `at` instead of the beginning (error texts still count from the beginning).
    void skipTo(const char *at) { _p = at; }

    // Places where array elements may have been read by someone else: consulted when an element
    // of an array is about to start at one of them (in ascending order).
    void setSplits(const std::vector<const char *> &splits, JsonSplitHandler &handler)
    {
        _splits = &splits;
        _handler = &handler;
    }

    void read()
    {
        if (_end - _p >= 3 && static_cast<unsigned char>(_p[0]) == 0xEF && static_cast<unsigned char>(_p[1]) == 0xBB
            && static_cast<unsigned char>(_p[2]) == 0xBF)
            _p += 3;
        std::vector<char> open; // '{' or '[' for each container being read
        skipSpace();
        for (;;) {
            // A value starts here.
            readValue(open);
            // After a value: close containers until one continues or the text ends.
            for (;;) {
                skipSpace();
                if (open.empty()) {
                    if (_p != _end)
                        fail("unexpected text after the value");
                    return;
                }
                if (!nextOrClose(open))
                    continue;
                if (open.back() == '[' && _splits && spliced())
                    continue; // elements up to the array's end were read elsewhere
                break; // the next value
            }
        }
    }

    // Reads elements of an array from the start of one up to an element that starts at `stopAt`,
    // or to the array's closing bracket (not read), whichever comes first.
    JsonElementsStop readElements(const char *stopAt)
    {
        std::vector<char> open;
        for (;;) {
            readValue(open);
            for (;;) {
                skipSpace();
                if (!open.empty()) {
                    if (!nextOrClose(open))
                        continue;
                    break;
                }
                if (_p == _end)
                    fail("unexpected end of input");
                if (*_p == ']')
                    return {_p, true};
                if (*_p != ',')
                    fail("expected ',' or ']'");
                ++_p;
                skipSpace();
                if (_p == stopAt)
                    return {_p, false};
                break;
            }
        }
    }

private:
    [[noreturn]] void fail(const char *what) const
    {
        throw std::runtime_error("JSON syntax error at byte " + std::to_string(_p - _begin) + ": " + what);
    }

    void skipSpace()
    {
        while (_p != _end && (*_p == ' ' || *_p == '\n' || *_p == '\r' || *_p == '\t'))
            ++_p;
    }

    // After a value inside the innermost open container: its ',' (then, in an object, the next
    // key; true: a value follows) or its closing bracket (false).
    bool nextOrClose(std::vector<char> &open)
    {
        if (_p == _end)
            fail("unexpected end of input");
        const char c = *_p++;
        if (c == ',') {
            skipSpace();
            if (open.back() == '{')
                readKey();
            return true;
        }
        if (c == (open.back() == '{' ? '}' : ']')) {
            open.back() == '{' ? _sink.onEndObject() : _sink.onEndArray();
            open.pop_back();
            return false;
        }
        --_p;
        fail(open.back() == '{' ? "expected ',' or '}'" : "expected ',' or ']'");
    }

    // An array element starts here: when it is a split place, the handler may have its elements
    // read elsewhere. True when they were, up to the array's closing bracket (left to be read);
    // otherwise the element at the place reached is read here.
    bool spliced()
    {
        const std::vector<const char *> &splits = *_splits;
        for (;;) {
            while (_nextSplit < splits.size() && splits[_nextSplit] < _p)
                ++_nextSplit;
            if (_nextSplit == splits.size() || splits[_nextSplit] != _p)
                return false;
            ++_nextSplit;
            const JsonElementsStop stop = _handler->atSplit(_p);
            if (stop.at == _p && !stop.arrayEnded)
                return false;
            _p = stop.at;
            if (stop.arrayEnded)
                return true;
        }
    }

    // Reads one value; an object or array that is not empty is opened, left on `open`, and its
    // first member's value or first element read in turn.
    void readValue(std::vector<char> &open)
    {
        for (;;) {
            if (_p == _end)
                fail("unexpected end of input");
            switch (*_p) {
            case '{':
                ++_p;
                _sink.onStartObject();
                skipSpace();
                if (_p != _end && *_p == '}') {
                    ++_p;
                    _sink.onEndObject();
                    return;
                }
                open.push_back('{');
                readKey();
                continue; // the first member's value
            case '[':
                ++_p;
                _sink.onStartArray();
                skipSpace();
                if (_p != _end && *_p == ']') {
                    ++_p;
                    _sink.onEndArray();
                    return;
                }
                open.push_back('[');
                continue; // the first element
            case '"':
                ++_p;
                readString();
                _sink.onString(_text);
                return;
            case 't':
                literal("true");
                _sink.onBoolean(true);
                return;
            case 'f':
                literal("false");
                _sink.onBoolean(false);
                return;
            case 'n':
                literal("null");
                _sink.onNull();
                return;
            default:
                if (*_p == '-' || (*_p >= '0' && *_p <= '9')) {
                    readNumber();
                    return;
                }
                fail("invalid value");
            }
        }
    }

    // A key with its colon; the value follows.
    void readKey()
    {
        if (_p == _end || *_p != '"')
            fail("expected a key");
        ++_p;
        readString();
        _sink.onKey(_text);
        skipSpace();
        if (_p == _end || *_p != ':')
            fail("expected ':'");
        ++_p;
        skipSpace();
    }

    void literal(const char *word)
    {
        for (const char *w = word; *w; ++w, ++_p)
            if (_p == _end || *_p != *w)
                fail("invalid literal");
    }

    void readNumber()
    {
        const char *start = _p;
        const bool negative = *_p == '-';
        if (negative)
            ++_p;
        const auto digit = [this] { return _p != _end && *_p >= '0' && *_p <= '9'; };
        if (!digit())
            fail("invalid number");
        if (*_p == '0')
            ++_p;
        else
            while (digit())
                ++_p;
        bool integer = true;
        if (_p != _end && *_p == '.') {
            ++_p;
            if (!digit())
                fail("invalid number");
            while (digit())
                ++_p;
            integer = false;
        }
        if (_p != _end && (*_p == 'e' || *_p == 'E')) {
            ++_p;
            if (_p != _end && (*_p == '+' || *_p == '-'))
                ++_p;
            if (!digit())
                fail("invalid number");
            while (digit())
                ++_p;
            integer = false;
        }
        if (integer) {
            // Up to 19 digits cannot overflow; longer ones are checked.
            const char *digits = start + (negative ? 1 : 0);
            unsigned long long magnitude = 0;
            bool fits = true;
            if (_p - digits <= 19) {
                for (const char *d = digits; d != _p; ++d)
                    magnitude = magnitude * 10 + static_cast<unsigned long long>(*d - '0');
            } else {
                const auto [end, error] = std::from_chars(digits, _p, magnitude);
                fits = error == std::errc() && end == _p;
            }
            if (fits) {
                if (!negative) {
                    _sink.onUnsigned(magnitude);
                    return;
                }
                if (magnitude <= static_cast<unsigned long long>(std::numeric_limits<long long>::max()) + 1ULL) {
                    _sink.onInteger(magnitude == 0 ? 0LL : static_cast<long long>(0ULL - magnitude));
                    return;
                }
            }
            // Too large for a 64-bit integer: read as a real, as the library does.
        }
        double value = 0;
        const auto [end, error] = std::from_chars(start, _p, value);
        if (error != std::errc() || end != _p) {
            // Out of range for from_chars: the C library decides (denormals, overflow).
            static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
            const std::string token(start, _p);
            value = strtod_l(token.c_str(), nullptr, c);
        }
        if (!std::isfinite(value))
            fail("number overflow");
        _sink.onFloat(value);
    }

    // The text of a string whose opening quote was read, into _text.
    void readString()
    {
        _text.clear();
        // Plain ASCII runs are copied whole, found eight bytes at a time while eight remain.
        const char *run = _p;
        for (;;) {
            while (_end - _p >= 8 && !needsAttention(_p))
                _p += 8;
            if (_p == _end)
                fail("unterminated string");
            const auto c = static_cast<unsigned char>(*_p);
            if (c == '"') {
                _text.append(run, std::size_t(_p - run));
                ++_p;
                return;
            }
            if (c >= 0x20 && c < 0x80 && c != '\\') {
                ++_p;
                continue;
            }
            _text.append(run, std::size_t(_p - run));
            if (c < 0x20)
                fail("control character in string");
            if (c == '\\')
                readEscape();
            else
                readUtf8(c);
            run = _p;
        }
    }

    // Whether eight bytes hold a quote, a backslash, a control character or a byte of a
    // multi-byte character: the ones readString looks at one by one.
    static bool needsAttention(const char *p)
    {
        std::uint64_t v;
        std::memcpy(&v, p, sizeof v);
        constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
        const auto hasZero = [](std::uint64_t x) { return (x - ones) & ~x & highs; };
        const std::uint64_t quote = hasZero(v ^ (ones * '"'));
        const std::uint64_t backslash = hasZero(v ^ (ones * '\\'));
        const std::uint64_t control = (v - ones * 0x20) & ~v & highs; // some byte below 0x20
        return (quote | backslash | control | (v & highs)) != 0;
    }

    unsigned hex4()
    {
        if (_end - _p < 4)
            fail("invalid \\u escape");
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = *_p++;
            value <<= 4;
            if (h >= '0' && h <= '9')
                value |= unsigned(h - '0');
            else if (h >= 'a' && h <= 'f')
                value |= unsigned(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                value |= unsigned(h - 'A' + 10);
            else
                fail("invalid \\u escape");
        }
        return value;
    }

    void readEscape()
    {
        ++_p; // the backslash
        if (_p == _end)
            fail("unterminated string");
        const char e = *_p++;
        switch (e) {
        case '"': _text += '"'; return;
        case '\\': _text += '\\'; return;
        case '/': _text += '/'; return;
        case 'b': _text += '\b'; return;
        case 'f': _text += '\f'; return;
        case 'n': _text += '\n'; return;
        case 'r': _text += '\r'; return;
        case 't': _text += '\t'; return;
        case 'u': break;
        default: fail("invalid escape");
        }
        unsigned code = hex4();
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (_end - _p < 2 || _p[0] != '\\' || _p[1] != 'u')
                fail("a high surrogate must be followed by a low one");
            _p += 2;
            const unsigned low = hex4();
            if (low < 0xDC00 || low > 0xDFFF)
                fail("a high surrogate must be followed by a low one");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            fail("a low surrogate must follow a high one");
        }
        appendUtf8(_text, code);
    }

    // One multi-byte UTF-8 sequence, checked as RFC 3629 defines it (no overlong forms, no
    // surrogates, nothing above U+10FFFF).
    void readUtf8(unsigned char lead)
    {
        int more = 0;
        unsigned char low = 0x80, high = 0xBF; // the allowed range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            fail("invalid UTF-8");
        }
        if (_end - _p <= more)
            fail("invalid UTF-8");
        for (int i = 1; i <= more; ++i) {
            const auto c = static_cast<unsigned char>(_p[i]);
            if (i == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF))
                fail("invalid UTF-8");
        }
        _text.append(_p, std::size_t(more + 1));
        _p += more + 1;
    }

    const char *_begin;
    const char *_p;
    const char *_end;
    JsonEventSink &_sink;
    std::string _text;
    const std::vector<const char *> *_splits = nullptr;
    JsonSplitHandler *_handler = nullptr;
    std::size_t _nextSplit = 0;
};

} // namespace

void readJsonEvents(const char *begin, const char *end, JsonEventSink &sink) { Reader(begin, end, sink).read(); }

void readJsonEvents(const char *begin, const char *end, JsonEventSink &sink, const std::vector<const char *> &splits,
                    JsonSplitHandler &handler)
{
    Reader reader(begin, end, sink);
    reader.setSplits(splits, handler);
    reader.read();
}

JsonElementsStop readJsonArrayElements(const char *documentBegin, const char *elementBegin, const char *end,
                                       const char *stopAt, JsonEventSink &sink)
{
    Reader reader(documentBegin, end, sink);
    reader.skipTo(elementBegin);
    return reader.readElements(stopAt);
}

} // namespace korvel
