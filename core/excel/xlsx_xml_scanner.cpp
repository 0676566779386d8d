/*
 * The out-of-line parts of the scanner. The constructor fixes the byte range [_p, _end) that
 * step() walks, with any UTF-16 part first turned into a UTF-8 copy the scanner owns. attribute()
 * and readElementText() hand back views into that range while nothing needs decoding, and go
 * through decodeInto() only when needsDecoding() finds an entity, a CR or, in an attribute value,
 * a tab or line feed. Every refusal becomes an ExcelReadError of kind malformed, through
 * malformed().
 */
#include "excel/xlsx_xml_scanner.h"

#include <QStringDecoder>
#include <array>
#include <cstring>

#include "excel/xlsx_package.h"

namespace korvel {

namespace {

[[noreturn]] void malformed(const char *what)
{
    throw ExcelReadError(ExcelReadError::Kind::malformed, std::string("invalid XML: ") + what);
}

// The characters XML allows in a document.
bool isXmlChar(quint32 cp)
{
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD)
           || (cp >= 0x10000 && cp <= 0x10FFFF);
}

// "#65", "#x41": the character referred to.
quint32 characterReference(std::string_view ref)
{
    // `ref` still holds the leading '#'. Only a lowercase 'x' marks hex, so "#X41" is read as the
    // decimal digits "X41" and refused.
    const bool hex = ref.size() > 1 && ref[1] == 'x';
    const std::string_view digits = ref.substr(hex ? 2 : 1);
    if (digits.empty())
        malformed("an empty character reference");
    quint32 cp = 0;
    for (const char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0)
            malformed("a character reference that is no number");
        // "#x41" gives 4, then 4*16+1 = 65. Checking the bound after each digit keeps cp within 32
        // bits, since 0x10FFFF*16+15 still fits.
        cp = cp * (hex ? 16 : 10) + quint32(d);
        if (cp > 0x10FFFF)
            malformed("a character reference beyond Unicode");
    }
    // This refuses surrogates (0xD800–0xDFFF), 0xFFFE, 0xFFFF and most controls even when they are
    // in range.
    if (!isXmlChar(cp))
        malformed("a character reference to no XML character");
    return cp;
}

} // namespace

XlsxXmlScanner::XlsxXmlScanner(const QByteArray &part)
{
    const auto *b = reinterpret_cast<const unsigned char *>(part.constData());
    const qsizetype n = part.size();
    std::optional<QStringDecoder::Encoding> utf16;
    qsizetype skip = 0;
    // A byte-order mark is skipped. Without one, '<' next to a zero byte shows UTF-16 in that byte
    // order. A UTF-8 mark is dropped by its three bytes.
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE)
        utf16 = QStringDecoder::Utf16LE, skip = 2;
    else if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF)
        utf16 = QStringDecoder::Utf16BE, skip = 2;
    else if (n >= 2 && b[0] == '<' && b[1] == 0)
        utf16 = QStringDecoder::Utf16LE;
    else if (n >= 2 && b[0] == 0 && b[1] == '<')
        utf16 = QStringDecoder::Utf16BE;
    else if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        skip = 3;
    if (utf16) {
        QStringDecoder decoder(*utf16, QStringDecoder::Flag::Stateless);
        // The stateless decoder converts the whole part at once. _p then points into _converted,
        // which lives as long as the scanner, not into `part`.
        _converted = QString(decoder(QByteArrayView(part.constData() + skip, n - skip))).toUtf8();
        _p = _converted.constData();
        _end = _p + _converted.size();
    } else {
        _p = part.constData() + skip;
        _end = part.constData() + n;
    }
    _open.reserve(16);
    _attributes.reserve(16);
}

void XlsxXmlScanner::fail(const char *what) { malformed(what); }


std::optional<std::string_view> XlsxXmlScanner::rawAttribute(std::string_view localName) const
{
    // The local part is compared in place: most attributes are never asked for.
    for (const Attribute &a : _attributes) {
        const std::size_t n = a.name.size(), k = localName.size();
        // The name is matched as a suffix with a colon or nothing before it, so "r:id" answers
        // "id" but "xid" does not. The first match in written order wins.
        if (n >= k && same(a.name.substr(n - k), localName) && (n == k || a.name[n - k - 1] == ':'))
            return a.raw;
    }
    return std::nullopt;
}

QString XlsxXmlScanner::attribute(std::string_view localName) const
{
    const std::optional<std::string_view> raw = rawAttribute(localName);
    if (!raw)
        return QString();
    // Plain values are converted straight from the part with no copy to decode.
    if (!needsDecoding(*raw, true))
        return QString::fromUtf8(raw->data(), qsizetype(raw->size()));
    std::string decoded;
    decodeInto(*raw, true, decoded);
    return QString::fromStdString(decoded);
}

std::string_view XlsxXmlScanner::readElementText(std::string &scratch, bool childrenAllowed)
{
    scratch.clear();
    // For a self-closing element, step() delivers the owed end element and the text is empty.
    if (_pendingEnd) { // <t/>
        step();
        return {};
    }
    const int depthOfElement = depth();
    std::string_view single;
    bool haveSingle = false;
    bool useScratch = false;
    for (;;) {
        const Token t = step();
        // depth() counts the start element itself, so only its own end tag takes depth below
        // depthOfElement. Nested end tags do not.
        if (t == Token::endElement && depth() < depthOfElement)
            break;
        if (t == Token::startElement && !childrenAllowed)
            malformed("an element inside a value");
        if (t != Token::text)
            continue;
        // The first chunk that needs no decoding stays a view. A second chunk, split off by CDATA,
        // a comment or a child, or a chunk that needs decoding moves everything into scratch. The
        // earlier view is copied first, so "a<![CDATA[b]]>" gives "ab".
        if (!useScratch && !haveSingle && (_cdata || !needsDecoding(_text, false))) {
            single = _text;
            haveSingle = true;
            continue;
        }
        if (!useScratch) {
            useScratch = true;
            scratch.append(single);
        }
        if (_cdata)
            scratch.append(_text);
        else
            decodeInto(_text, false, scratch);
    }
    return useScratch ? std::string_view(scratch) : single;
}

QString XlsxXmlScanner::readElementString(bool childrenAllowed)
{
    // The view can point into scratch, so it is converted before scratch goes out of scope.
    std::string scratch;
    const std::string_view text = readElementText(scratch, childrenAllowed);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

bool XlsxXmlScanner::needsDecoding(std::string_view raw, bool attributeValue)
{
    for (const char c : raw)
        if (c == '&' || c == '\r' || (attributeValue && (c == '\n' || c == '\t')))
            return true;
    return false;
}

void XlsxXmlScanner::decodeInto(std::string_view raw, bool attributeValue, std::string &out)
{
    const std::size_t n = raw.size();
    std::size_t i = 0;
    while (i < n) {
        std::size_t j = i;
        // Runs of ordinary bytes are appended in one piece. The loop stops only at what decoding
        // changes.
        while (j < n && raw[j] != '&' && raw[j] != '\r' && !(attributeValue && (raw[j] == '\n' || raw[j] == '\t')))
            ++j;
        out.append(raw.data() + i, j - i);
        if (j >= n)
            break;
        const char c = raw[j];
        // An attribute value turns the line end into a space rather than a line feed. CR LF still
        // counts as one.
        if (c == '\r') { // a line end written as CR LF or CR reads as LF
            out += attributeValue ? ' ' : '\n';
            ++j;
            if (j < n && raw[j] == '\n')
                ++j;
            i = j;
            continue;
        }
        if (c != '&') { // a blank of an attribute value
            out += ' ';
            i = j + 1;
            continue;
        }
        // Everything between '&' and the next ';' is taken as the entity name: "&amp;" gives
        // "amp", and "&#x41;" gives "#x41".
        const std::size_t semi = raw.find(';', j + 1);
        if (semi == std::string_view::npos)
            malformed("an entity reference is not closed");
        const std::string_view entity = raw.substr(j + 1, semi - j - 1);
        if (entity == "lt")
            out += '<';
        else if (entity == "gt")
            out += '>';
        else if (entity == "amp")
            out += '&';
        else if (entity == "quot")
            out += '"';
        else if (entity == "apos")
            out += '\'';
        else if (!entity.empty() && entity[0] == '#')
            appendUtf8(out, characterReference(entity));
        else
            malformed("an entity that is not predefined");
        i = semi + 1;
    }
}

} // namespace korvel
