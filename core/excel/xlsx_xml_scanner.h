#pragma once
// A pull scanner over the bytes of one XML part of a workbook. A general XML reader spends most of
// a sheet's time building strings and attribute lists nobody reads; this one hands out views into
// the part and decodes text only on request.
//
// It reads what workbook parts hold: elements (prefixed names are compared by their local part),
// attributes, text with the five predefined entities and numeric character references, CDATA,
// comments and processing instructions. It refuses what no workbook part has and what makes a
// small part large (document type declarations, other entities), unbalanced or unclosed tags,
// nesting deeper than maxDepth and a second root, with ExcelReadError. It never reads outside the
// bytes it was given.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "utils/short_text.h"

namespace korvel {

namespace xml_bytes {
// Byte classes, looked up once per byte in the loops over names and blanks.
// valueClass: what ends a text or needs decoding in a text or an attribute value. The quote and
// colon classes let the plain-form loops stop on one lookup per byte.
enum : unsigned char {
    blankClass = 1,
    nameEndClass = 2,
    valueClass = 4,
    doubleQuoteClass = 8,
    singleQuoteClass = 16,
    colonClass = 32
};
constexpr std::array<unsigned char, 256> byteClasses()
{
    std::array<unsigned char, 256> t{};
    for (const unsigned char c : {' ', '\t', '\n', '\r'})
        t[c] = blankClass | nameEndClass;
    for (const unsigned char c : {'/', '>', '=', '<', '"', '\''})
        t[c] = nameEndClass;
    for (const unsigned char c : {'<', '&', '\t', '\n', '\r'})
        t[c] |= valueClass;
    t[static_cast<unsigned char>('"')] |= doubleQuoteClass;
    t[static_cast<unsigned char>('\'')] |= singleQuoteClass;
    t[static_cast<unsigned char>(':')] |= colonClass;
    return t;
}
inline constexpr std::array<unsigned char, 256> kClasses = byteClasses();
} // namespace xml_bytes

class XlsxXmlScanner {
public:
    enum class Token { startElement, endElement, text, end };
    static constexpr int maxDepth = 256;
    static constexpr int maxAttributes = 256;

    // The part must outlive the scanner. A UTF-16 part is turned into UTF-8 first.
    explicit XlsxXmlScanner(const QByteArray &part);

    // The next token. A self-closing element gives a start and then an end. Throws ExcelReadError.
    // Defined below in this header, with the tag readers: the sheet loop steps through tens of
    // thousands of tags, and a call out of line for each costs as much as reading the tag.
    Token next() { return step(); }
    Token token() const { return _token; }

    // The local name of the current start or end element.
    std::string_view name() const { return _name; }
    bool nameIs(std::string_view localName) const { return same(_name, localName); }
    bool isStart(std::string_view localName) const { return _token == Token::startElement && same(_name, localName); }
    bool isEnd(std::string_view localName) const { return _token == Token::endElement && same(_name, localName); }
    // Equality of the short names of workbook parts.
    Q_ALWAYS_INLINE static bool same(std::string_view a, std::string_view b) { return sameShortText(a, b); }
    // Open elements, the current start element included.
    int depth() const { return int(_open.size()); }

    // The attributes of the current start element, in the order written: local name and the value
    // as written.
    std::size_t attributeCount() const { return _attributes.size(); }
    std::string_view attributeLocalName(std::size_t i) const { return localOf(_attributes[i].name); }
    std::string_view attributeRaw(std::size_t i) const { return _attributes[i].raw; }
    // Whether the value as written is its decoded value too.
    bool attributeIsPlain(std::size_t i) const { return _attributes[i].plain; }

    // When the next markup is `<name ...>` in the plain form most writers use (unprefixed
    // attribute names, '=' without blanks, values that need no decoding) and it either closes
    // itself or holds exactly `<child>text</child>` with text that needs no decoding before its end
    // tag `</name>`: reads the element whole, handing each attribute to `attribute(name, value)`
    // (which may refuse the plain form by returning false) and the child's text, if any, to
    // `child`, and leaves the scanner on its end element. Otherwise false is returned and nothing
    // moves; attributes already handed over are then to be dropped, and the caller reads token by
    // token, which also refuses what is malformed.
    template <typename AttributeSink>
    bool readPlainElement(std::string_view elementName, std::string_view childName, AttributeSink &&attribute,
                          std::optional<std::string_view> &child);
    // The same for a start tag alone: leaves the scanner on the start element (its attributes went
    // to the sink, not to attribute()), or on its end element when the tag closes itself.
    template <typename AttributeSink>
    bool readPlainStartTag(std::string_view elementName, AttributeSink &&attribute);

    // For a reader that takes the plain markup it expects in place, faster than any general form:
    // the unread bytes are [position(), limit()). Each call below moves past what that reader took,
    // which must be exactly the markup the call names, read in full and well formed: a whole
    // element (passElement), a start tag (enterElement) or the end tag of the open element
    // (leaveElement); `name` is the element's name as written, a view into the part or a literal.
    // Only while readsInPlace(): not while the end of a self-closing element is owed, nor outside
    // the root element.
    bool readsInPlace() const { return !_pendingEnd && !_open.empty(); }
    const char *position() const { return _p; }
    const char *limit() const { return _end; }
    void passElement(const char *next, std::string_view name)
    {
        _p = next;
        _attributes.clear();
        // Each stored from the argument: a copy of the other, just stored, would wait on the store.
        _qualified = name;
        _name = name;
        _token = Token::endElement;
    }
    // False, with nothing moved, when the element would nest deeper than allowed.
    bool enterElement(const char *next, std::string_view name)
    {
        if (_open.size() >= std::size_t(maxDepth))
            return false;
        _open.push_back(name);
        _p = next;
        _attributes.clear();
        _qualified = name;
        _name = name;
        _token = Token::startElement;
        return true;
    }
    // False, with nothing moved, when `name` is not the open element's name.
    bool leaveElement(const char *next, std::string_view name)
    {
        if (!same(_open.back(), name))
            return false;
        _open.pop_back();
        passElement(next, name);
        return true;
    }

    // From a start element whose whole content is one child written plainly, `<v>text</v>` with
    // an unprefixed name and text that needs no decoding, followed at once by the element's own end
    // tag: the child's text, leaving the scanner on that end tag. Anything else (other children,
    // blanks, entities, comments, a prefix) gives none and moves nothing, so the caller reads the
    // content token by token. The quick way through a sheet's value cells.
    std::optional<std::string_view> plainOnlyChild(std::string_view childName);

    // An attribute of the current start element, by its local name: the value as written (entities
    // not decoded), or none.
    std::optional<std::string_view> rawAttribute(std::string_view localName) const;
    // The same, decoded; empty when absent.
    QString attribute(std::string_view localName) const;

    // The current text token as written (undecoded unless it is CDATA).
    std::string_view rawText() const { return _text; }
    bool isCdata() const { return _cdata; }

    // From a start element: the decoded UTF-8 text of everything inside it, leaving the scanner
    // on its end element. Child elements' text is included when children are allowed; otherwise a
    // child is refused. The view points into the part when nothing needed decoding, into
    // `scratch` otherwise.
    std::string_view readElementText(std::string &scratch, bool childrenAllowed = true);
    QString readElementString(bool childrenAllowed = true);

    // Appends the decoded form of text as written (entities, character references, line ends;
    // an attribute value's blanks also become spaces). Throws ExcelReadError for an entity that is
    // not predefined and a reference to no XML character.
    static void decodeInto(std::string_view raw, bool attributeValue, std::string &out);
    static bool needsDecoding(std::string_view raw, bool attributeValue);

    // Throws ExcelReadError for malformed XML; kept out of line.
    [[noreturn]] static void fail(const char *what);

private:
    struct Attribute {
        std::string_view name; // as written, prefix included
        std::string_view raw;
        bool plain = true; // nothing to decode
    };

    Token step();
    void readStartTag();
    void readEndTag();
    void skipPast(std::string_view terminator, const char *what);
    std::string_view readName();
    void skipBlanks();
    // The plain start tag of `elementName` at the current place: the byte after it, or null.
    template <typename AttributeSink>
    const char *plainStartTag(std::string_view elementName, AttributeSink &attribute, bool &selfClosing) const;
    static std::string_view localOf(std::string_view qualified)
    {
        const std::size_t colon = qualified.rfind(':');
        return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
    }
    Q_ALWAYS_INLINE static bool isBlank(char c) { return xml_bytes::kClasses[static_cast<unsigned char>(c)] & xml_bytes::blankClass; }
    // Ends a name: a blank or a character of the markup around names.
    Q_ALWAYS_INLINE static bool endsName(char c) { return xml_bytes::kClasses[static_cast<unsigned char>(c)] & xml_bytes::nameEndClass; }
    static bool allBlank(std::string_view text)
    {
        for (const char c : text)
            if (!isBlank(c))
                return false;
        return true;
    }

    QByteArray _converted; // the part in UTF-8 when it came in UTF-16
    const char *_p = nullptr;
    const char *_end = nullptr;
    Token _token = Token::end;
    std::string_view _name;
    std::string_view _qualified;
    std::string_view _text;
    bool _cdata = false;
    bool _pendingEnd = false;
    bool _rootSeen = false;
    std::vector<std::string_view> _open; // qualified names
    std::vector<Attribute> _attributes;
};

inline void XlsxXmlScanner::skipPast(std::string_view terminator, const char *what)
{
    const std::string_view rest(_p, std::size_t(_end - _p));
    const std::size_t at = rest.find(terminator);
    if (at == std::string_view::npos)
        fail(what);
    _p += at + terminator.size();
}

inline void XlsxXmlScanner::skipBlanks()
{
    while (_p < _end && isBlank(*_p))
        ++_p;
}

inline std::string_view XlsxXmlScanner::readName()
{
    const char *start = _p;
    while (_p < _end && !endsName(*_p))
        ++_p;
    if (_p == start)
        fail("a name is missing");
    return std::string_view(start, std::size_t(_p - start));
}

inline void XlsxXmlScanner::readStartTag()
{
    ++_p; // '<'
    const std::string_view qualified = readName();
    if (_open.empty() && _rootSeen)
        fail("a second root element");
    _attributes.clear();
    bool selfClosing = false;
    for (;;) {
        skipBlanks();
        if (_p >= _end)
            fail("a tag is cut off");
        if (*_p == '>') {
            ++_p;
            break;
        }
        if (*_p == '/') {
            if (_p + 1 < _end && _p[1] == '>') {
                _p += 2;
                selfClosing = true;
                break;
            }
            fail("a stray '/' in a tag");
        }
        const std::string_view attributeName = readName();
        skipBlanks();
        if (_p >= _end || *_p != '=')
            fail("an attribute without a value");
        ++_p;
        skipBlanks();
        if (_p >= _end || (*_p != '"' && *_p != '\''))
            fail("an attribute value without quotes");
        // Values are short: one pass in place finds the closing quote, refuses a '<' and notes
        // whether anything needs decoding.
        const char quote = *_p++;
        const char *close = _p;
        bool plain = true;
        for (;; ++close) {
            if (close >= _end)
                fail("an attribute value is not closed");
            const char c = *close;
            if (c == quote)
                break;
            if (xml_bytes::kClasses[static_cast<unsigned char>(c)] & xml_bytes::valueClass) {
                if (c == '<')
                    fail("'<' in an attribute value");
                plain = false;
            }
        }
        const std::string_view raw(_p, std::size_t(close - _p));
        _p = close + 1;
        if (_attributes.size() >= std::size_t(maxAttributes))
            fail("too many attributes");
        _attributes.push_back({attributeName, raw, plain});
        if (_p < _end && !isBlank(*_p) && *_p != '>' && *_p != '/')
            fail("attributes run together");
    }
    if (_open.size() >= std::size_t(maxDepth))
        fail("elements nest too deep");
    _open.push_back(qualified);
    _rootSeen = true;
    _qualified = qualified;
    _name = localOf(qualified);
    _pendingEnd = selfClosing;
    _token = Token::startElement;
}

inline void XlsxXmlScanner::readEndTag()
{
    _p += 2; // "</"
    const std::string_view qualified = readName();
    skipBlanks();
    if (_p >= _end || *_p != '>')
        fail("an end tag is not closed");
    ++_p;
    if (_open.empty() || !same(_open.back(), qualified))
        fail("an end tag does not match its start tag");
    _open.pop_back();
    _attributes.clear();
    _qualified = qualified;
    _name = localOf(qualified);
    _token = Token::endElement;
}

inline XlsxXmlScanner::Token XlsxXmlScanner::step()
{
    if (_pendingEnd) {
        _pendingEnd = false;
        _open.pop_back();
        _attributes.clear();
        _token = Token::endElement;
        return _token;
    }
    for (;;) {
        if (_p >= _end) {
            if (!_open.empty())
                fail("the part ends inside an element");
            if (!_rootSeen)
                fail("the part holds no element");
            _token = Token::end;
            return _token;
        }
        if (*_p != '<') {
            const void *lt = std::memchr(_p, '<', std::size_t(_end - _p));
            const char *stop = lt ? static_cast<const char *>(lt) : _end;
            _text = std::string_view(_p, std::size_t(stop - _p));
            _p = stop;
            _cdata = false;
            if (_open.empty()) {
                if (!allBlank(_text))
                    fail("text outside the root element");
                continue;
            }
            _token = Token::text;
            return _token;
        }
        if (_end - _p < 2)
            fail("a tag is cut off");
        const char c = _p[1];
        const std::string_view rest(_p, std::size_t(_end - _p));
        if (c == '?') {
            _p += 2;
            skipPast("?>", "a processing instruction is not closed");
            continue;
        }
        if (c == '!') {
            if (rest.substr(0, 4) == "<!--") {
                _p += 4;
                skipPast("-->", "a comment is not closed");
                continue;
            }
            if (rest.substr(0, 9) == "<![CDATA[") {
                if (_open.empty())
                    fail("CDATA outside the root element");
                const std::size_t close = rest.find("]]>", 9);
                if (close == std::string_view::npos)
                    fail("a CDATA section is not closed");
                _text = rest.substr(9, close - 9);
                _p += close + 3;
                _cdata = true;
                _token = Token::text;
                return _token;
            }
            fail("document type declarations are not allowed");
        }
        if (c == '/')
            readEndTag();
        else
            readStartTag();
        return _token;
    }
}

inline std::optional<std::string_view> XlsxXmlScanner::plainOnlyChild(std::string_view childName)
{
    if (_pendingEnd || _token != Token::startElement)
        return std::nullopt;
    // "<v>" at once, the text up to the next '<', then "</v>" and the parent's end tag. Compared
    // byte by byte in place: the names are a letter or two.
    const std::size_t n = childName.size();
    const char *p = _p;
    if (std::size_t(_end - p) < n + 2 || p[0] != '<' || !same(std::string_view(p + 1, n), childName) || p[n + 1] != '>')
        return std::nullopt;
    const char *text = p + n + 2;
    const char *close = text;
    for (; close < _end && *close != '<'; ++close)
        if (*close == '&' || *close == '\r')
            return std::nullopt; // read token by token, which decodes
    const std::string_view parent = _open.back();
    const std::size_t need = 2 + n + 1 + 2 + parent.size() + 1; // "</v>" and "</parent>"
    if (std::size_t(_end - close) < need || close[1] != '/' || !same(std::string_view(close + 2, n), childName)
        || close[n + 2] != '>' || close[n + 3] != '<' || close[n + 4] != '/'
        || !same(std::string_view(close + n + 5, parent.size()), parent) || close[n + 5 + parent.size()] != '>')
        return std::nullopt;
    _p = close + need;
    _open.pop_back();
    _attributes.clear();
    _qualified = parent;
    _name = localOf(parent);
    _token = Token::endElement;
    return std::string_view(text, std::size_t(close - text));
}

template <typename AttributeSink>
const char *XlsxXmlScanner::plainStartTag(std::string_view elementName, AttributeSink &attribute, bool &selfClosing) const
{
    const std::size_t n = elementName.size();
    const char *p = _p;
    if (std::size_t(_end - p) < n + 2 || p[0] != '<' || !same(std::string_view(p + 1, n), elementName))
        return nullptr;
    p += n + 1;
    if (!isBlank(*p) && *p != '>' && *p != '/')
        return nullptr; // a longer name
    selfClosing = false;
    int attributes = 0;
    for (;;) {
        while (p < _end && isBlank(*p))
            ++p;
        if (p >= _end)
            return nullptr;
        if (*p == '>')
            return p + 1;
        if (*p == '/') {
            if (p + 1 >= _end || p[1] != '>')
                return nullptr;
            selfClosing = true;
            return p + 2;
        }
        using namespace xml_bytes;
        const char *name = p;
        while (p < _end && !(kClasses[static_cast<unsigned char>(*p)] & (nameEndClass | colonClass)))
            ++p;
        if (p == name || p + 1 >= _end || *p != '=' || (p[1] != '"' && p[1] != '\''))
            return nullptr; // also a prefixed name, stopped at its ':'
        const std::string_view attributeName(name, std::size_t(p - name));
        const unsigned char stop = valueClass | (p[1] == '"' ? doubleQuoteClass : singleQuoteClass);
        p += 2;
        const char *value = p;
        while (p < _end && !(kClasses[static_cast<unsigned char>(*p)] & stop))
            ++p;
        // Stopped by the closing quote, or by what the plain form leaves to the token reader.
        // Past the cap the token reader takes over, and refuses the tag.
        if (p >= _end || (kClasses[static_cast<unsigned char>(*p)] & valueClass) || ++attributes > maxAttributes
            || !attribute(attributeName, std::string_view(value, std::size_t(p - value))))
            return nullptr;
        ++p;
        if (p < _end && !isBlank(*p) && *p != '>' && *p != '/')
            return nullptr;
    }
}

template <typename AttributeSink>
bool XlsxXmlScanner::readPlainStartTag(std::string_view elementName, AttributeSink &&attribute)
{
    if (_pendingEnd || _open.empty() || _open.size() + 1 > std::size_t(maxDepth))
        return false;
    bool selfClosing = false;
    const char *p = plainStartTag(elementName, attribute, selfClosing);
    if (!p)
        return false;
    const std::string_view qualified(_p + 1, elementName.size()); // a view into the part
    _p = p;
    _attributes.clear();
    _qualified = qualified;
    _name = qualified;
    if (selfClosing) {
        _token = Token::endElement;
    } else {
        _open.push_back(qualified);
        _token = Token::startElement;
    }
    return true;
}

template <typename AttributeSink>
bool XlsxXmlScanner::readPlainElement(std::string_view elementName, std::string_view childName,
                                      AttributeSink &&attribute, std::optional<std::string_view> &child)
{
    if (_pendingEnd || _open.empty() || _open.size() + 2 > std::size_t(maxDepth))
        return false;
    bool selfClosing = false;
    const char *p = plainStartTag(elementName, attribute, selfClosing);
    if (!p)
        return false;
    const std::size_t n = elementName.size();
    const std::string_view qualified(_p + 1, n); // a view into the part, as the other names are
    if (!selfClosing) {
        // "<child>text</child></element>"
        const std::size_t k = childName.size();
        if (std::size_t(_end - p) < k + 2 || p[0] != '<' || !same(std::string_view(p + 1, k), childName) || p[k + 1] != '>')
            return false;
        const char *text = p + k + 2;
        const char *close = text;
        for (; close < _end && *close != '<'; ++close)
            if (*close == '&' || *close == '\r')
                return false;
        const std::size_t need = 2 + k + 1 + 2 + n + 1;
        if (std::size_t(_end - close) < need || close[1] != '/' || !same(std::string_view(close + 2, k), childName)
            || close[k + 2] != '>' || close[k + 3] != '<' || close[k + 4] != '/'
            || !same(std::string_view(close + k + 5, n), elementName) || close[k + 5 + n] != '>')
            return false;
        child = std::string_view(text, std::size_t(close - text));
        p = close + need;
    } else {
        child.reset();
    }
    _p = p;
    _attributes.clear();
    _qualified = qualified;
    _name = qualified;
    _token = Token::endElement;
    return true;
}

} // namespace korvel
