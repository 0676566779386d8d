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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

class XlsxXmlScanner {
public:
    enum class Token { startElement, endElement, text, end };
    static constexpr int maxDepth = 256;
    static constexpr int maxAttributes = 256;

    // The part must outlive the scanner. A UTF-16 part is turned into UTF-8 first.
    explicit XlsxXmlScanner(const QByteArray &part);

    // The next token. A self-closing element gives a start and then an end. Throws ExcelReadError.
    Token next();
    Token token() const { return _token; }

    // The local name of the current start or end element.
    std::string_view name() const { return _name; }
    bool nameIs(std::string_view localName) const { return same(_name, localName); }
    bool isStart(std::string_view localName) const { return _token == Token::startElement && same(_name, localName); }
    bool isEnd(std::string_view localName) const { return _token == Token::endElement && same(_name, localName); }
    // Equality of the short names of workbook parts, compared in place rather than by a library call.
    static bool same(std::string_view a, std::string_view b)
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }
    // Open elements, the current start element included.
    int depth() const { return int(_open.size()); }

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

private:
    struct Attribute {
        std::string_view name; // as written, prefix included
        std::string_view raw;
    };

    Token step();
    void readStartTag();
    void readEndTag();
    void skipPast(std::string_view terminator, const char *what);
    std::string_view readName();
    void skipBlanks();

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

} // namespace korvel
