#include "excel/xlsx_package.h"
#include "excel/xlsx_xml_scanner.h"

#include <QDate>
#include <QDir>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <libdeflate.h>
#include <new>
#include <memory>
#include <zip.h>

namespace korvel {

namespace {

[[noreturn]] void malformed(const std::string &what)
{
    throw ExcelReadError(ExcelReadError::Kind::malformed, what);
}

struct ZipCloser {
    void operator()(zip_t *z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};
struct DecompressorFree {
    void operator()(libdeflate_decompressor *d) const { libdeflate_free_decompressor(d); }
};

// The package, opened over the bytes in memory, inflating each part under the size caps.
class Package {
public:
    Package(const QByteArray &bytes, const ExcelConfig &config) : _config(config), _archiveBytes(bytes.size())
    {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
        if (!source) {
            zip_error_fini(&error);
            malformed("the workbook cannot be opened");
        }
        zip_t *archive = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!archive) {
            zip_source_free(source);
            const std::string why = zip_error_strerror(&error);
            zip_error_fini(&error);
            malformed("not a workbook: " + why);
        }
        zip_error_fini(&error);
        _zip.reset(archive);
        if (zip_get_num_entries(archive, 0) > config.maxParts)
            malformed("too many parts in the workbook");
    }

    bool has(const QString &name) const { return locate(name) >= 0; }

    QByteArray read(const QString &name)
    {
        const zip_int64_t index = locate(name);
        if (index < 0)
            malformed("missing part " + name.toStdString());
        return readIndex(zip_uint64_t(index), true);
    }

    // Every part through libzip's own reading: the floor the reader is measured against.
    qint64 inflateEverything()
    {
        qint64 total = 0;
        const zip_int64_t n = zip_get_num_entries(_zip.get(), 0);
        for (zip_int64_t i = 0; i < n; ++i)
            total += readIndex(zip_uint64_t(i), false).size();
        return total;
    }

private:
    zip_int64_t locate(const QString &name) const
    {
        const QByteArray utf8 = name.toUtf8();
        zip_int64_t index = zip_name_locate(_zip.get(), utf8.constData(), 0);
        if (index < 0)
            index = zip_name_locate(_zip.get(), utf8.constData(), ZIP_FL_NOCASE);
        return index;
    }

    QByteArray readIndex(zip_uint64_t index, bool whole)
    {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(_zip.get(), index, 0, &st) != 0)
            malformed("unreadable part");
        // The stated size is only a first check: the reading below counts what really comes out.
        if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(_config.maxPartBytes))
            malformed("a part of the workbook is too large");
        constexpr zip_uint64_t stated = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD
                                        | ZIP_STAT_ENCRYPTION_METHOD;
        if (whole && (st.valid & stated) == stated && st.comp_method == ZIP_CM_DEFLATE
            && st.encryption_method == ZIP_EM_NONE)
            return inflateWhole(index, st);
        std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(_zip.get(), index, 0));
        if (!file)
            malformed("unreadable part");
        // Inflated straight into the part's buffer, sized by the stated size plus one byte (so a
        // part that holds more than it states is noticed) and grown only when it does.
        constexpr qsizetype chunk = 64 * 1024;
        const qsizetype cap = qsizetype(_config.maxPartBytes);
        QByteArray out;
        out.resize((st.valid & ZIP_STAT_SIZE) ? qsizetype(st.size) + 1 : chunk);
        qsizetype have = 0;
        for (;;) {
            if (have == out.size()) {
                if (have > cap)
                    malformed("the workbook inflates beyond the allowed size");
                out.resize(std::min(have + std::max(have, chunk), cap + 1));
            }
            const zip_int64_t got = zip_fread(file.get(), out.data() + have, zip_uint64_t(out.size() - have));
            if (got < 0)
                malformed("a part of the workbook is damaged");
            if (got == 0)
                break;
            if (have + got > cap || _inflated + got > _config.maxTotalBytes)
                malformed("the workbook inflates beyond the allowed size");
            have += qsizetype(got);
            _inflated += got;
        }
        out.truncate(have);
        return out;
    }

    // A deflated part in one call, straight into a buffer of its stated size: some three times
    // as fast as inflating it piece by piece. The part must come out exactly as large as stated and
    // with the stated checksum; a part that would grow past its buffer stops there and is refused.
    QByteArray inflateWhole(zip_uint64_t index, const zip_stat_t &st)
    {
        if (_inflated + qint64(st.size) > _config.maxTotalBytes)
            malformed("the workbook inflates beyond the allowed size");
        if (st.comp_size > zip_uint64_t(_archiveBytes))
            malformed("a part of the workbook is damaged");
        std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(_zip.get(), index, ZIP_FL_COMPRESSED));
        if (!file)
            malformed("unreadable part");
        QByteArray compressed(qsizetype(st.comp_size), Qt::Uninitialized);
        qsizetype have = 0;
        while (have < compressed.size()) {
            const zip_int64_t got = zip_fread(file.get(), compressed.data() + have, zip_uint64_t(compressed.size() - have));
            if (got <= 0)
                malformed("a part of the workbook is damaged");
            have += qsizetype(got);
        }
        if (!_decompressor) {
            _decompressor.reset(libdeflate_alloc_decompressor());
            if (!_decompressor)
                throw std::bad_alloc();
        }
        QByteArray out(qsizetype(st.size), Qt::Uninitialized);
        std::size_t produced = 0;
        const libdeflate_result result = libdeflate_deflate_decompress(
            _decompressor.get(), compressed.constData(), std::size_t(compressed.size()), out.data(), std::size_t(out.size()),
            &produced);
        if (result != LIBDEFLATE_SUCCESS || produced != std::size_t(st.size)
            || libdeflate_crc32(0, out.constData(), produced) != st.crc)
            malformed("a part of the workbook is damaged");
        _inflated += qint64(produced);
        return out;
    }

    const ExcelConfig &_config;
    const qint64 _archiveBytes;
    std::unique_ptr<zip_t, ZipCloser> _zip;
    std::unique_ptr<libdeflate_decompressor, DecompressorFree> _decompressor;
    qint64 _inflated = 0;
};

QString partFolder(const QString &part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash);
}

QString resolveTarget(const QString &baseFolder, QString target)
{
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    const QString joined = baseFolder.isEmpty() ? target : baseFolder + QLatin1Char('/') + target;
    const QString clean = QDir::cleanPath(joined);
    if (clean.startsWith(QLatin1String("..")))
        malformed("a relationship points outside the package");
    return clean;
}

struct Relationship {
    QString type;
    QString target;
};

std::map<QString, Relationship> readRelationships(Package &package, const QString &relsPart, const QString &baseFolder)
{
    std::map<QString, Relationship> rels;
    if (!package.has(relsPart))
        return rels;
    const QByteArray data = package.read(relsPart);
    XlsxXmlScanner xml(data);
    while (xml.next() != XlsxXmlScanner::Token::end) {
        if (xml.isStart("Relationship")) {
            if (xml.attribute("TargetMode") == u"External")
                continue;
            rels[xml.attribute("Id")] = {xml.attribute("Type"), resolveTarget(baseFolder, xml.attribute("Target"))};
        }
    }
    return rels;
}

// A text of the workbook against the length cap in characters: never more characters than
// bytes, so only a long one is counted.
void checkLength(std::string_view utf8, const ExcelConfig &config)
{
    if (qsizetype(utf8.size()) > config.maxStringLength
        && QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).size() > config.maxStringLength)
        malformed("a text of the workbook is too long");
}

QString toQString(std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

std::string_view trimmedAscii(std::string_view t)
{
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\n' || t.front() == '\r'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\n' || t.back() == '\r'))
        t.remove_suffix(1);
    return t;
}

// One to nine plain digits, the form of nearly every index, style and whole amount: read in
// place. False for anything else, which the general conversions then read.
inline bool smallNumber(std::string_view text, int &value)
{
    if (text.empty() || text.size() > 9)
        return false;
    int n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
    }
    value = n;
    return true;
}

// A whole number written plainly; anything else (a sign, other blanks) goes through Qt's
// conversion, which the reader has always used.
qint64 toInt64(std::string_view text, bool *ok)
{
    if (int small = 0; smallNumber(text, small)) {
        *ok = true;
        return small;
    }
    const std::string_view t = trimmedAscii(text);
    qint64 n = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (error == std::errc() && end == t.data() + t.size() && !t.empty()) {
        *ok = true;
        return n;
    }
    return toQString(text).trimmed().toLongLong(ok);
}

// The UTF-8 text of an <si> or <is> element, appended to `out`: its <t> and the <t> of its runs,
// without phonetic runs. The length is checked in characters.
void readRichText(XlsxXmlScanner &xml, const ExcelConfig &config, std::string &out, std::string &scratch)
{
    const std::size_t begin = out.size();
    const int depth = xml.depth();
    int phonetic = 0;
    for (;;) {
        const XlsxXmlScanner::Token t = xml.next();
        if (t == XlsxXmlScanner::Token::startElement) {
            if (xml.nameIs("rPh")) {
                ++phonetic;
            } else if (xml.nameIs("t") && phonetic == 0) {
                out += xml.readElementText(scratch);
                // A character takes at most three bytes: far over in bytes is over in characters.
                if (qsizetype(out.size() - begin) > 3 * qsizetype(config.maxStringLength))
                    malformed("a text of the workbook is too long");
            }
        } else if (t == XlsxXmlScanner::Token::endElement) {
            if (xml.depth() < depth)
                break;
            if (xml.nameIs("rPh"))
                --phonetic;
        }
    }
    checkLength(std::string_view(out).substr(begin), config);
}

void readSharedStrings(Package &package, const QString &part, const ExcelConfig &config, std::string &text,
                       std::vector<std::pair<quint32, quint32>> &spans)
{
    if (part.isEmpty() || !package.has(part))
        return;
    const QByteArray data = package.read(part);
    XlsxXmlScanner xml(data);
    std::string scratch;
    text.reserve(std::size_t(data.size()));
    while (xml.next() != XlsxXmlScanner::Token::end) {
        if (xml.isStart("si")) {
            if (int(spans.size()) >= config.maxSharedStrings)
                malformed("the shared-string table is too large");
            const std::size_t begin = text.size();
            readRichText(xml, config, text, scratch);
            if (text.size() > std::numeric_limits<quint32>::max())
                malformed("the shared-string table is too large");
            spans.emplace_back(quint32(begin), quint32(text.size() - begin));
        }
    }
}

bool isBuiltInDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// For each cell style index: whether it shows a date.
std::vector<bool> readDateStyles(Package &package, const QString &part)
{
    std::vector<bool> dateStyles;
    if (part.isEmpty() || !package.has(part))
        return dateStyles;
    const QByteArray data = package.read(part);
    XlsxXmlScanner xml(data);
    std::map<int, bool> customDate;
    bool inCellXfs = false;
    for (XlsxXmlScanner::Token t; (t = xml.next()) != XlsxXmlScanner::Token::end;) {
        if (t == XlsxXmlScanner::Token::startElement) {
            if (xml.nameIs("numFmt"))
                customDate[xml.attribute("numFmtId").toInt()] = XlsxPackage::isDateFormatCode(xml.attribute("formatCode"));
            else if (xml.nameIs("cellXfs"))
                inCellXfs = true;
            else if (inCellXfs && xml.nameIs("xf")) {
                if (dateStyles.size() > 100'000)
                    malformed("too many cell styles");
                const int id = xml.attribute("numFmtId").toInt();
                const auto custom = customDate.find(id);
                dateStyles.push_back(custom != customDate.end() ? custom->second : isBuiltInDateFormat(id));
            }
        } else if (xml.isEnd("cellXfs")) {
            inCellXfs = false;
        }
    }
    return dateStyles;
}

// "B12" -> column 1 (0-based) and row 12 (1-based); false for anything else.
bool parseReference(std::string_view ref, int &column, qint64 &row)
{
    std::size_t i = 0;
    qint64 c = 0;
    for (; i < ref.size(); ++i) {
        char ch = ref[i];
        if (ch >= 'a' && ch <= 'z')
            ch = char(ch - 'a' + 'A');
        if (ch < 'A' || ch > 'Z')
            break;
        c = c * 26 + (ch - 'A' + 1);
        if (c > 20'000)
            return false;
    }
    if (i == 0 || i == ref.size())
        return false;
    qint64 r = 0;
    for (; i < ref.size(); ++i) {
        if (ref[i] < '0' || ref[i] > '9')
            return false;
        r = r * 10 + (ref[i] - '0');
        if (r > 100'000'000)
            return false;
    }
    if (r < 1)
        return false;
    column = int(c - 1);
    row = r;
    return true;
}

// A number cell's value: integer when written as a whole number, floating otherwise.
void numberValue(std::string_view text, XlsxCellValue &cell)
{
    if (int small = 0; smallNumber(text, small)) {
        cell.kind = XlsxCell::Kind::integer;
        cell.integer = small;
        return;
    }
    // The plain forms every writer uses take the quick way; Qt's conversion decides the rest.
    qint64 n = 0;
    const char *end = text.data() + text.size();
    if (const auto r = std::from_chars(text.data(), end, n); !text.empty() && r.ec == std::errc() && r.ptr == end) {
        cell.kind = XlsxCell::Kind::integer;
        cell.integer = n;
        return;
    }
    double d = 0;
    if (const auto r = std::from_chars(text.data(), end, d); !text.empty() && r.ec == std::errc() && r.ptr == end) {
        if (!std::isfinite(d))
            malformed("a number cell holds no number");
        cell.kind = XlsxCell::Kind::floating;
        cell.number = d;
        return;
    }
    const QString q = toQString(text);
    const QStringView t = QStringView(q).trimmed();
    bool ok = false;
    n = t.toLongLong(&ok);
    if (ok) {
        cell.kind = XlsxCell::Kind::integer;
        cell.integer = n;
        return;
    }
    d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        malformed("a number cell holds no number");
    cell.kind = XlsxCell::Kind::floating;
    cell.number = d;
}

struct SheetContext {
    std::size_t sharedCount = 0;
    const std::vector<bool> &dateStyles;
    bool date1904 = false;
    const ExcelConfig &config;
    qint64 &cellBudget;
};

// Buffers reused from cell to cell.
struct CellScratch {
    std::string type, style, value, formula, text, run, reference;
};

void setText(XlsxSheetCells &sheet, XlsxCellValue &cell, XlsxCell::Kind kind, std::string_view utf8)
{
    // The texts of a sheet are no larger than its part, but a cap raised past 4 GB must not wrap.
    if (sheet.text.size() + utf8.size() > std::numeric_limits<quint32>::max())
        malformed("the texts of a sheet are too large");
    cell.kind = kind;
    cell.textBegin = quint32(sheet.text.size());
    cell.textSize = quint32(utf8.size());
    sheet.text.append(utf8);
}

void setText(XlsxSheetCells &sheet, XlsxCellValue &cell, XlsxCell::Kind kind, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    setText(sheet, cell, kind, std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

// The cell's value from the attributes of its start element (type and style) and its content:
// the value text, or none with the scanner left on the start element for a content of another form.
struct CellHead {
    std::string_view type;
    int style = 0;
    bool styleOk = false;
};

void finishCell(const CellHead &head, std::string_view value, bool hasValue, const SheetContext &ctx,
                XlsxSheetCells &sheet, XlsxCellValue &cell)
{
    const std::string_view type = head.type;
    if (type == "inlineStr" || !hasValue)
        return; // an inline string without its <is>, or a cell without a value
    if (type == "s") {
        bool ok = false;
        int small = 0;
        const qint64 index = smallNumber(value, small) ? (ok = true, qint64(small)) : toInt64(value, &ok);
        if (!ok || index < 0 || index >= qint64(ctx.sharedCount))
            malformed("a cell points outside the shared-string table");
        cell.kind = XlsxCell::Kind::text;
        cell.shared = qint32(index);
    } else if (type.empty() || type == "n") {
        numberValue(value, cell);
        if (head.styleOk && head.style >= 0 && head.style < int(ctx.dateStyles.size())
            && ctx.dateStyles[std::size_t(head.style)]) {
            const double serial = cell.kind == XlsxCell::Kind::integer ? double(cell.integer) : cell.number;
            cell.number = 0;
            setText(sheet, cell, XlsxCell::Kind::date, XlsxPackage::serialDateText(serial, ctx.date1904));
        }
    } else if (type == "str" || type == "e") {
        setText(sheet, cell, XlsxCell::Kind::text, value);
    } else if (type == "b") {
        const QString v = toQString(value).trimmed();
        cell.kind = XlsxCell::Kind::boolean;
        cell.flag = v == u"1" || v == u"true";
    } else if (type == "d") {
        const QString v = toQString(value);
        const QDate d = QDate::fromString(v.left(10), Qt::ISODate);
        setText(sheet, cell, XlsxCell::Kind::date, d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : v);
    } else {
        malformed("unknown cell type");
    }
}

// The content of a <c> read token by token: value, formula or inline string in any form.
void readCellContent(XlsxXmlScanner &xml, const CellHead &head, const SheetContext &ctx, CellScratch &scratch,
                     XlsxSheetCells &sheet, XlsxCellValue &cell)
{
    std::string_view value, formula;
    bool hasValue = false, hasFormula = false, hasInline = false;
    scratch.text.clear();
    const int depth = xml.depth();
    for (;;) {
        const XlsxXmlScanner::Token t = xml.next();
        if (t == XlsxXmlScanner::Token::endElement && xml.depth() < depth)
            break;
        if (t != XlsxXmlScanner::Token::startElement)
            continue;
        if (xml.nameIs("v")) {
            value = xml.readElementText(scratch.value, false);
            hasValue = true;
            checkLength(value, ctx.config);
        } else if (xml.nameIs("f")) {
            formula = xml.readElementText(scratch.formula, false);
            hasFormula = true;
            checkLength(formula, ctx.config);
        } else if (xml.nameIs("is")) {
            scratch.text.clear();
            readRichText(xml, ctx.config, scratch.text, scratch.run);
            hasInline = true;
        }
    }
    if (hasFormula) {
        // The formula's own text, not a value some other program computed for it.
        setText(sheet, cell, XlsxCell::Kind::formula, formula);
        return;
    }
    if (head.type == "inlineStr") {
        if (hasInline)
            setText(sheet, cell, XlsxCell::Kind::text, std::string_view(scratch.text));
        return;
    }
    finishCell(head, value, hasValue, ctx, sheet, cell);
}

// The plain lane of a sheet: rows and cells in the form nearly every writer uses, read in place
// in one pass over their bytes, the reference, style, type and a whole number taken while they
// are scanned. It reads only while plainReach bytes of the part remain, and caps every field so
// that whatever it takes lies within them: nothing beyond the part is read, and no loop checks
// the end byte by byte. On any other form it stops before the element, nothing of it taken, and
// the general paths read it (and refuse what is malformed).
namespace plain {

enum : unsigned char { digit = 1, letter = 2, nameByte = 4, blank = 8, textEnd = 16, valueEnd = 32 };
constexpr std::array<unsigned char, 256> byteClasses()
{
    std::array<unsigned char, 256> t{};
    for (int c = '0'; c <= '9'; ++c)
        t[std::size_t(c)] = digit | nameByte;
    for (int c = 'A'; c <= 'Z'; ++c)
        t[std::size_t(c)] = t[std::size_t(c + 'a' - 'A')] = letter | nameByte;
    for (const unsigned char c : {'_', '-', '.'})
        t[c] = nameByte;
    for (int c = 0x80; c <= 0xFF; ++c)
        t[std::size_t(c)] = nameByte;
    for (const unsigned char c : {' ', '\t', '\n', '\r'})
        t[c] = blank;
    // What ends a value's text in the lane: markup, or what only the general paths decode.
    for (const unsigned char c : {'<', '&', '\r'})
        t[c] |= textEnd;
    // What ends an attribute value in the lane: either quote, or what the general paths decode or refuse.
    for (const unsigned char c : {'"', '\'', '<', '&', '\t', '\n', '\r'})
        t[c] |= valueEnd;
    return t;
}
inline constexpr std::array<unsigned char, 256> kClasses = byteClasses();
Q_ALWAYS_INLINE bool is(char c, unsigned char what) { return kClasses[static_cast<unsigned char>(c)] & what; }

// The caps of the lane's fields; a longer field leaves the element to the general paths.
constexpr int maxBlanks = 4;           // before an attribute
constexpr int maxNameBytes = 16;       // of an attribute name, and of its prefix
constexpr int maxValueBytes = 48;      // of an attribute value or a cell's value
constexpr int maxAttributes = 6;
constexpr int maxGapBlanks = 64;       // between elements
constexpr int maxReferenceLetters = 3; // column ZZZ, far past any column allowed
constexpr int maxReferenceDigits = 9;
constexpr int maxDigits = 18;          // a whole number that fits in 64 bits
// The longest tag the lane takes, "<row" or "<c" and its attributes up to "/>", then "<v>", the
// value and "</v></c>"; and the bytes that must remain for it to start on one.
constexpr int maxTagBytes = 4 + maxAttributes * (maxBlanks + 2 * maxNameBytes + 1 + 2 + maxValueBytes + 1) + maxBlanks + 2;
constexpr int plainReach = maxGapBlanks + maxTagBytes + 3 + maxValueBytes + 8 + 16;
static_assert(plainReach < 1024);

// Bytes taken as one number, the first one lowest (x86-64 is little-endian), to be compared at once.
Q_ALWAYS_INLINE quint64 eightBytes(const char *p)
{
    quint64 v;
    std::memcpy(&v, p, 8);
    return v;
}
Q_ALWAYS_INLINE quint32 fourBytes(const char *p)
{
    quint32 v;
    std::memcpy(&v, p, 4);
    return v;
}
Q_ALWAYS_INLINE bool bytesAre(const char *p, const char (&expected)[9]) { return eightBytes(p) == eightBytes(expected); }

// A row's number as its cells' references write it, the digits and the closing quote, as eight
// bytes and the mask of those it fills: a reference is checked against its row in one compare.
struct RowDigits {
    quint64 bytes = 0, mask = 0;
    int digits = 0;

    RowDigits() = default;
    // From the row's number as its tag writes it, in the part (eight bytes there are read): one to
    // seven digits, the first no zero.
    RowDigits(const char *text, int n)
    {
        if (n < 1 || n > 7 || text[0] == '0')
            return; // none: every reference is read digit by digit
        const quint64 digitBytes = (1ULL << (8 * n)) - 1;
        bytes = (eightBytes(text) & digitBytes) | (quint64('"') << (8 * n));
        mask = (digitBytes << 8) | 0xFF;
        digits = n;
    }
    bool written(const char *p) const { return (eightBytes(p) & mask) == bytes && mask; }
};

// One attribute of a plain tag, from its name up to the byte after its opening quote: which of the
// names the lane reads it is ('r', 's', 't', or 0 for another, whose value is skipped) and its
// quote. Null for a name the lane leaves to the general paths: too long, not followed by '=' and a
// quote, or a prefixed r, s or t, which the general paths read by its local name.
Q_ALWAYS_INLINE const char *attributeName(const char *q, char &which, char &quote)
{
    if (is(q[0], nameByte) && q[1] == '=') {
        which = q[0] == 'r' || q[0] == 's' || q[0] == 't' ? q[0] : 0;
        q += 2;
    } else {
        int n = 0;
        while (n < maxNameBytes && is(q[n], nameByte))
            ++n;
        if (n == 0)
            return nullptr;
        if (q[n] == ':') {
            const char *local = q + n + 1;
            q = local;
            n = 0;
            while (n < maxNameBytes && is(q[n], nameByte))
                ++n;
            if (n == 0)
                return nullptr;
            if (n == 1 && (local[0] == 'r' || local[0] == 's' || local[0] == 't'))
                return nullptr;
        }
        if (q[n] != '=')
            return nullptr;
        which = 0;
        q += n + 1;
    }
    quote = *q;
    if (quote != '"' && quote != '\'')
        return nullptr;
    return q + 1;
}

// An attribute value the lane does not read: the place of its closing quote, or null.
Q_ALWAYS_INLINE const char *skipValue(const char *q, char quote)
{
    int n = 0;
    while (n < maxValueBytes && !is(q[n], valueEnd))
        ++n;
    return q[n] == quote ? q + n : nullptr;
}

// The attributes of a plain tag, from just after its name: each goes to `read(which, value,
// quote)`, which gives the place of the value's closing quote, or null for a value it leaves to the
// general paths. The place after the tag, or null.
template <typename Read>
Q_ALWAYS_INLINE const char *tag(const char *q, bool &selfClosing, Read &&read)
{
    // ` x="` in one compare: the form nearly every attribute of a sheet takes.
    constexpr quint32 oneLetterMask = 0xFFFF00FF, oneLetter = ' ' | ('=' << 16) | (quint32('"') << 24);
    for (int attributes = 0;; ++attributes) {
        if ((fourBytes(q) & oneLetterMask) == oneLetter && is(q[1], nameByte) && attributes < maxAttributes) {
            const char c = q[1];
            q += 4;
            q = c == 'r' || c == 's' || c == 't' ? read(c, q, '"') : skipValue(q, '"');
            if (!q || *q != '"')
                return nullptr;
            ++q;
            continue;
        }
        int n = 0;
        while (n < maxBlanks && is(q[n], blank))
            ++n;
        q += n;
        if (*q == '>') {
            selfClosing = false;
            return q + 1;
        }
        if (*q == '/') {
            selfClosing = true;
            return q[1] == '>' ? q + 2 : nullptr;
        }
        if (n == 0 || attributes == maxAttributes)
            return nullptr; // attributes run together, or more than the lane takes
        char which = 0, quote = 0;
        q = attributeName(q, which, quote);
        if (!q)
            return nullptr;
        q = which == 0 ? skipValue(q, quote) : read(which, q, quote);
        if (!q || *q != quote)
            return nullptr;
        ++q;
    }
}

// Digits up to `cap` of them (at most 18), read into `value`: the byte after them, and their count.
// Byte by byte: the runs of a column mostly keep their length from cell to cell, so the branches
// are foreseen, where a computed length would make every later read wait on it.
Q_ALWAYS_INLINE const char *digits(const char *q, int cap, qint64 &value, int &count)
{
    qint64 v = 0;
    int n = 0;
    while (n < cap && is(q[n], digit)) {
        v = v * 10 + (q[n] - '0');
        ++n;
    }
    value = v;
    count = n;
    return q + n;
}

} // namespace plain

// The place and head of a cell from its attributes, as written (decoded when needed).
struct CellAttributes {
    std::string_view ref, type, style;
    bool hasStyle = false;
};

// Where the reading of a sheet stands, shared by the lane and the general paths.
struct SheetPlace {
    qint64 currentRow = 0; // the row being read; 0 before the first
    int nextColumn = 0;    // the column of a cell written without its reference
    qint64 cellBudget = 0; // cells the workbook may still hold
    bool inOrder = true;   // every cell after the one before it, so no sorting is needed
};

// Cells the lane takes, handed to the sheet's list a batch at a time: the list's own append is
// left out of line in a loop this size, and a call per cell costs as much as reading the cell.
using CellBatch = std::array<XlsxCellValue, 64>;

// Reads plain rows and cells from the scanner's place until a form the lane leaves to the general
// paths (always the last cells of a part, which lie within the lane's reach of its end), and
// leaves the scanner after the last element it took.
void readPlainRun(XlsxXmlScanner &xml, SheetPlace &place, const SheetContext &ctx, XlsxSheetCells &sheet,
                  CellBatch &batch)
{
    using namespace plain;
    if (!xml.readsInPlace())
        return;
    // The run works on copies: state behind a reference would be read back from memory after
    // every cell stored.
    qint64 currentRow = place.currentRow, cellBudget = place.cellBudget;
    int nextColumn = place.nextColumn;
    bool inOrder = place.inOrder;
    std::vector<XlsxCellValue> &cells = sheet.cells;
    qint32 lastRow = cells.empty() ? 0 : cells.back().row, lastColumn = cells.empty() ? -1 : cells.back().column;
    const qint64 lastAllowedRow = qint64(ctx.config.maxRows) + 1; // the header row and maxRows data rows
    const int maxColumns = ctx.config.maxColumns;
    const qsizetype maxStringLength = ctx.config.maxStringLength;
    const qint64 sharedCount = qint64(ctx.sharedCount), styleCount = qint64(ctx.dateStyles.size());
    // Which of the first 64 styles show dates, one bit each: looked up for every number cell.
    quint64 firstDateStyles = 0;
    for (qint64 i = 0; i < std::min<qint64>(styleCount, 64); ++i)
        firstDateStyles |= quint64(ctx.dateStyles[std::size_t(i)]) << i;
    auto isDateStyle = [&](qint64 style) {
        return style < 64 ? (firstDateStyles >> style) & 1 : style < styleCount && ctx.dateStyles[std::size_t(style)];
    };
    std::size_t batched = 0;
    const char *p = xml.position();
    const char *const end = xml.limit();
    const char *cellsEnd = nullptr; // the end of the last cell taken, when after the scanner's place
    RowDigits rowDigits; // none until a row's tag is read here
    int depth = xml.depth(); // kept here as rows open and close: the scanner's list would be read per element

    auto run = [&] {
        for (;;) {
            if (end - p < plainReach || depth + 2 > XlsxXmlScanner::maxDepth)
                return;
            if (*p != '<') { // blanks between elements, which no path reads
                int n = 0;
                while (n < maxGapBlanks && is(p[n], blank))
                    ++n;
                p += n;
                if (*p != '<')
                    return;
            }
            bool selfClosing = false;
            if (p[1] == 'c' && (is(p[2], blank) || p[2] == '>' || p[2] == '/')) {
                if (currentRow == 0)
                    return; // the general paths refuse it
                int column = nextColumn;
                qint64 style = 0;
                bool hasRef = false, hasStyle = false, hasType = false;
                std::string_view type;
                const char *q = tag(p + 2, selfClosing, [&](char which, const char *v, char) -> const char * {
                    int count = 0;
                    if (which == 'r') {
                        // "B12": the letters give the column; the digits must be the row's number.
                        int letters = 0, letterColumn = 0;
                        while (letters < maxReferenceLetters && is(v[letters], letter)) {
                            letterColumn = letterColumn * 26 + ((v[letters] | 0x20) - 'a' + 1);
                            ++letters;
                        }
                        if (hasRef || letters == 0)
                            return nullptr;
                        v += letters;
                        if (rowDigits.written(v)) {
                            v += rowDigits.digits;
                        } else {
                            qint64 row = 0;
                            v = digits(v, maxReferenceDigits, row, count);
                            if (count == 0 || row != currentRow)
                                return nullptr;
                        }
                        hasRef = true;
                        column = letterColumn - 1;
                        return v;
                    }
                    if (which == 's') {
                        if (is(v[0], digit) && !is(v[1], digit)) { // a style of one digit, the most common
                            style = v[0] - '0';
                            count = 1;
                            ++v;
                        } else {
                            v = digits(v, 9, style, count);
                        }
                        if (hasStyle || count == 0)
                            return nullptr;
                        hasStyle = true;
                        return v;
                    }
                    while (count < 9 && is(v[count], letter)) // 't'
                        ++count;
                    if (hasType)
                        return nullptr;
                    hasType = true;
                    type = std::string_view(v, std::size_t(count));
                    return v + count;
                });
                if (!q || column >= maxColumns)
                    return;
                // Made in its place in the batch, field by field: a copy of a cell made just before
                // would wait on the stores that made it.
                XlsxCellValue &cell = batch[batched];
                cell.row = qint32(currentRow);
                cell.column = column;
                cell.kind = XlsxCell::Kind::empty;
                cell.flag = false;
                cell.shared = -1;
                cell.textBegin = cell.textSize = 0;
                cell.integer = 0;
                if (!selfClosing) {
                    // "<v>", the value, "</v></c>"
                    if (q[0] != '<' || q[1] != 'v' || q[2] != '>')
                        return;
                    const char *const text = q + 3;
                    qint64 number = 0;
                    int count = 0;
                    int n = int(digits(text, maxDigits, number, count) - text);
                    const bool whole = count > 0 && text[n] == '<';
                    while (n < maxValueBytes && !is(text[n], textEnd))
                        ++n;
                    q = text + n;
                    if (!bytesAre(q, "</v></c>"))
                        return;
                    q += 8;
                    const std::string_view value(text, std::size_t(n));
                    if (qsizetype(n) > maxStringLength)
                        checkLength(value, ctx.config);
                    const bool numberType = type.empty() || (type.size() == 1 && type[0] == 'n');
                    if (whole && type.size() == 1 && type[0] == 's' && count <= 9) {
                        if (number >= sharedCount)
                            return; // the general paths refuse it
                        cell.kind = XlsxCell::Kind::text;
                        cell.shared = qint32(number);
                    } else if (whole && numberType && !(hasStyle && isDateStyle(style))) {
                        cell.kind = XlsxCell::Kind::integer;
                        cell.integer = number;
                    } else {
                        CellHead head;
                        head.type = type;
                        head.style = int(style);
                        head.styleOk = hasStyle;
                        finishCell(head, value, true, ctx, sheet, cell);
                    }
                }
                nextColumn = column + 1;
                if (cell.kind != XlsxCell::Kind::empty) {
                    if (currentRow > lastAllowedRow)
                        throw ExcelReadError(ExcelReadError::Kind::tooManyRows, "too many rows");
                    if (--cellBudget < 0)
                        malformed("the workbook has too many cells");
                    inOrder = inOrder && (lastRow < cell.row || (lastRow == cell.row && lastColumn < cell.column));
                    lastRow = cell.row;
                    lastColumn = cell.column;
                    if (++batched == batch.size()) {
                        cells.insert(cells.end(), batch.begin(), batch.end());
                        batched = 0;
                    }
                }
                p = cellsEnd = q;
            } else if (p[1] == '/' && p[2] == 'r' && p[3] == 'o' && p[4] == 'w' && p[5] == '>') {
                if (!xml.leaveElement(p + 6, "row"))
                    return;
                --depth;
                p += 6;
                cellsEnd = nullptr;
            } else if (p[1] == 'r' && p[2] == 'o' && p[3] == 'w' && (is(p[4], blank) || p[4] == '>' || p[4] == '/')) {
                qint64 number = 0;
                bool hasNumber = false;
                RowDigits written;
                const char *q = tag(p + 4, selfClosing, [&](char which, const char *v, char quote) -> const char * {
                    if (which != 'r')
                        return skipValue(v, quote);
                    int count = 0;
                    const char *after = digits(v, 7, number, count);
                    if (hasNumber || count == 0 || number < 1 || number > 1'048'576)
                        return nullptr;
                    hasNumber = true;
                    written = RowDigits(v, count);
                    return after;
                });
                if (!q)
                    return;
                if (selfClosing)
                    xml.passElement(q, "row");
                else if (xml.enterElement(q, std::string_view(p + 1, 3)))
                    ++depth;
                else
                    return;
                currentRow = hasNumber ? number : currentRow + 1; // without its number, the row after the last
                rowDigits = written;
                nextColumn = 0;
                p = q;
                cellsEnd = nullptr;
            } else {
                return;
            }
        }
    };
    run();
    cells.insert(cells.end(), batch.begin(), batch.begin() + std::ptrdiff_t(batched));
    if (cellsEnd)
        xml.passElement(cellsEnd, "c");
    place.currentRow = currentRow;
    place.nextColumn = nextColumn;
    place.cellBudget = cellBudget;
    place.inOrder = inOrder;
}

void readSheet(Package &package, const QString &part, XlsxSheetCells &sheet, const SheetContext &ctx)
{
    const qint64 lastAllowedRow = qint64(ctx.config.maxRows) + 1; // the header row and maxRows data rows
    auto &cells = sheet.cells;
    SheetPlace place;
    bool inSheetData = false;
    CellScratch scratch;
    const QByteArray data = package.read(part);
    XlsxXmlScanner xml(data);
    // Cells run some 40 bytes of XML each; the texts are mostly in the shared table.
    cells.reserve(std::size_t(std::min<qint64>(data.size() / 40 + 16, ctx.cellBudget + 1)));

    // Counted here and handed back at the end: a counter behind a reference costs a memory
    // round trip per cell.
    place.cellBudget = ctx.cellBudget;
    CellBatch batch;

    // A cell's place and head; the value is filled in by the caller.
    auto start = [&](const CellAttributes &a, CellHead &head) {
        int column = place.nextColumn;
        if (!a.ref.empty()) {
            qint64 refRow = 0;
            if (!parseReference(a.ref, column, refRow) || refRow != place.currentRow)
                malformed("a cell reference is invalid");
        }
        if (column >= ctx.config.maxColumns)
            malformed("a row is wider than allowed");
        place.nextColumn = column + 1;
        head.type = a.type;
        if (a.hasStyle) {
            const std::string_view style = a.style;
            head.styleOk = smallNumber(style, head.style);
            if (!head.styleOk) {
                const auto r = std::from_chars(style.data(), style.data() + style.size(), head.style);
                head.styleOk = !style.empty() && r.ec == std::errc() && r.ptr == style.data() + style.size();
            }
            if (!head.styleOk)
                head.style = toQString(style).toInt(&head.styleOk);
        }
        XlsxCellValue cell;
        cell.row = qint32(place.currentRow);
        cell.column = column;
        return cell;
    };
    // A row's number, written or following the one before.
    auto startRow = [&](std::string_view r) {
        if (r.empty()) {
            ++place.currentRow;
        } else {
            bool ok = false;
            const qint64 n = toInt64(r, &ok);
            if (!ok || n < 1 || n > 1'048'576)
                malformed("a row number is invalid");
            place.currentRow = n;
        }
        place.nextColumn = 0;
    };
    // A cell with a value joins the sheet.
    auto keep = [&](const XlsxCellValue &cell) {
        if (cell.kind == XlsxCell::Kind::empty)
            return;
        if (place.currentRow > lastAllowedRow)
            throw ExcelReadError(ExcelReadError::Kind::tooManyRows, "too many rows");
        if (--place.cellBudget < 0)
            malformed("the workbook has too many cells");
        if (!cells.empty() && place.inOrder) {
            const XlsxCellValue &last = cells.back();
            place.inOrder = last.row < cell.row || (last.row == cell.row && last.column < cell.column);
        }
        cells.push_back(cell);
    };

    std::optional<std::string_view> child;
    for (;;) {
        if (inSheetData)
            readPlainRun(xml, place, ctx, sheet, batch);
        // Most cells are written plainly, `<c r=".." s=".." t=".."><v>..</v></c>`: read whole, the
        // reference, type and style taken as the tag is read (of a name given twice the first one
        // holds). On any other form they are dropped and the cell is read token by token below.
        CellAttributes a;
        bool hasRef = false, hasType = false;
        auto cellAttribute = [&](std::string_view name, std::string_view value) {
            if (name.size() == 1) {
                if (name[0] == 'r' && !hasRef)
                    a.ref = value, hasRef = true;
                else if (name[0] == 't' && !hasType)
                    a.type = value, hasType = true;
                else if (name[0] == 's' && !a.hasStyle)
                    a.style = value, a.hasStyle = true;
            }
            return true;
        };
        if (inSheetData && place.currentRow > 0 && xml.readPlainElement("c", "v", cellAttribute, child)) {
            CellHead head;
            XlsxCellValue cell = start(a, head);
            if (child) {
                checkLength(*child, ctx.config);
                finishCell(head, *child, true, ctx, sheet, cell);
            }
            keep(cell);
            continue;
        }
        // And rows' start tags, `<row r="..">`.
        std::optional<std::string_view> rowNumber;
        auto rowAttribute = [&](std::string_view name, std::string_view value) {
            if (!rowNumber && XlsxXmlScanner::same(name, "r"))
                rowNumber = value;
            return true;
        };
        if (inSheetData && xml.readPlainStartTag("row", rowAttribute)) {
            startRow(rowNumber.value_or(std::string_view()));
            continue;
        }
        const XlsxXmlScanner::Token t = xml.next();
        if (t == XlsxXmlScanner::Token::end)
            break;
        if (t == XlsxXmlScanner::Token::startElement) {
            if (!inSheetData) {
                inSheetData = xml.nameIs("sheetData");
            } else if (xml.nameIs("c")) {
                if (place.currentRow == 0)
                    malformed("a cell outside a row");
                // Reference, type and style by their local names, decoded; of a name given twice
                // the first one holds.
                CellAttributes a;
                bool hasRef = false, hasType = false;
                for (std::size_t i = 0, n = xml.attributeCount(); i < n; ++i) {
                    const std::string_view name = xml.attributeLocalName(i);
                    if (name.size() != 1)
                        continue;
                    const char which = name[0];
                    bool *seen = which == 'r' ? &hasRef : which == 't' ? &hasType : which == 's' ? &a.hasStyle : nullptr;
                    if (!seen || *seen)
                        continue;
                    *seen = true;
                    std::string_view raw = xml.attributeRaw(i);
                    if (!xml.attributeIsPlain(i)) {
                        std::string &decoded = which == 'r' ? scratch.reference : which == 't' ? scratch.type : scratch.style;
                        decoded.clear();
                        XlsxXmlScanner::decodeInto(raw, true, decoded);
                        raw = decoded;
                    }
                    (which == 'r' ? a.ref : which == 't' ? a.type : a.style) = raw;
                }
                CellHead head;
                XlsxCellValue cell = start(a, head);
                if (const std::optional<std::string_view> v = xml.plainOnlyChild("v")) {
                    checkLength(*v, ctx.config);
                    finishCell(head, *v, true, ctx, sheet, cell);
                } else {
                    readCellContent(xml, head, ctx, scratch, sheet, cell);
                }
                keep(cell);
            } else if (xml.nameIs("row")) {
                std::string_view r;
                if (const std::optional<std::string_view> raw = xml.rawAttribute("r")) {
                    r = *raw;
                    if (XlsxXmlScanner::needsDecoding(r, true)) {
                        scratch.reference.clear();
                        XlsxXmlScanner::decodeInto(r, true, scratch.reference);
                        r = scratch.reference;
                    }
                }
                startRow(r);
            }
        } else if (t == XlsxXmlScanner::Token::endElement && inSheetData && xml.nameIs("sheetData")) {
            inSheetData = false;
        }
    }
    ctx.cellBudget = place.cellBudget;
    if (!place.inOrder) {
        // Rows or cells out of order: put them in place; of a place given twice the last one holds.
        std::stable_sort(cells.begin(), cells.end(), [](const XlsxCellValue &a, const XlsxCellValue &b) {
            return a.row < b.row || (a.row == b.row && a.column < b.column);
        });
        std::size_t kept = 0;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (kept > 0 && cells[kept - 1].row == cells[i].row && cells[kept - 1].column == cells[i].column)
                cells[kept - 1] = cells[i];
            else
                cells[kept++] = cells[i];
        }
        cells.resize(kept);
    }
}

QString workbookPart(Package &package)
{
    for (const auto &[id, rel] : readRelationships(package, QStringLiteral("_rels/.rels"), QString()))
        if (rel.type.endsWith(QLatin1String("/officeDocument")))
            return rel.target;
    return QStringLiteral("xl/workbook.xml");
}

} // namespace

XlsxWorkbookCells XlsxPackage::read(const QByteArray &bytes, const ExcelConfig &config)
{
    if (bytes.size() > config.maxFileBytes)
        malformed("the workbook is too large");
    Package package(bytes, config);
    const QString workbook = workbookPart(package);
    const QString folder = partFolder(workbook);
    const auto rels = readRelationships(package, folder + QStringLiteral("/_rels/") + workbook.mid(folder.size() + 1)
                                                     + QStringLiteral(".rels"),
                                        folder);

    struct SheetRef {
        QString name;
        QString part;
    };
    std::vector<SheetRef> sheetRefs;
    bool date1904 = false;
    {
        const QByteArray data = package.read(workbook);
        XlsxXmlScanner xml(data);
        for (XlsxXmlScanner::Token t; (t = xml.next()) != XlsxXmlScanner::Token::end;) {
            if (t != XlsxXmlScanner::Token::startElement)
                continue;
            if (xml.nameIs("workbookPr")) {
                const QString v = xml.attribute("date1904");
                date1904 = v == u"1" || v == u"true";
            } else if (xml.nameIs("sheet")) {
                const auto rel = rels.find(xml.attribute("id")); // r:id, whatever its prefix
                if (rel == rels.end())
                    malformed("a sheet has no part");
                if (int(sheetRefs.size()) >= config.maxSheets)
                    malformed("too many sheets");
                sheetRefs.push_back({xml.attribute("name"), rel->second.target});
            }
        }
    }
    if (sheetRefs.empty())
        malformed("the workbook has no sheets");

    QString sharedPart, stylesPart;
    for (const auto &[id, rel] : rels) {
        if (rel.type.endsWith(QLatin1String("/sharedStrings")))
            sharedPart = rel.target;
        else if (rel.type.endsWith(QLatin1String("/styles")))
            stylesPart = rel.target;
    }
    XlsxWorkbookCells workbookCells;
    readSharedStrings(package, sharedPart, config, workbookCells._sharedText, workbookCells._sharedSpans);
    workbookCells._shared.resize(workbookCells._sharedSpans.size());
    workbookCells._made.assign(workbookCells._sharedSpans.size(), 0);
    const std::vector<bool> dateStyles = readDateStyles(package, stylesPart);
    qint64 cellBudget = config.maxCells;
    const SheetContext ctx{workbookCells._sharedSpans.size(), dateStyles, date1904, config, cellBudget};

    workbookCells.sheets.resize(sheetRefs.size());
    for (std::size_t i = 0; i < sheetRefs.size(); ++i) {
        workbookCells.sheets[i].name = sheetRefs[i].name;
        readSheet(package, sheetRefs[i].part, workbookCells.sheets[i], ctx);
    }
    return workbookCells;
}

std::vector<XlsxSheetData> XlsxPackage::decode(const QByteArray &bytes, const ExcelConfig &config)
{
    const XlsxWorkbookCells workbook = read(bytes, config);
    std::vector<XlsxSheetData> sheets;
    for (const XlsxSheetCells &cells : workbook.sheets) {
        XlsxSheetData sheet;
        sheet.name = cells.name;
        int widest = 0;
        for (const XlsxCellValue &c : cells.cells)
            widest = std::max(widest, c.column + 1);
        if (!cells.cells.empty())
            sheet.rows.assign(std::size_t(cells.cells.back().row), std::vector<XlsxCell>(std::size_t(widest)));
        for (const XlsxCellValue &c : cells.cells) {
            XlsxCell &cell = sheet.rows[std::size_t(c.row - 1)][std::size_t(c.column)];
            cell.kind = c.kind;
            switch (c.kind) {
            case XlsxCell::Kind::floating: cell.number = c.number; break;
            case XlsxCell::Kind::integer: cell.integer = c.integer; break;
            case XlsxCell::Kind::boolean: cell.flag = c.flag; break;
            case XlsxCell::Kind::empty: break;
            default: cell.text = workbook.text(cells, c); break;
            }
        }
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

qint64 XlsxPackage::inflateAll(const QByteArray &bytes, const ExcelConfig &config)
{
    Package package(bytes, config);
    return package.inflateEverything();
}

QString XlsxPackage::serialDateText(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2'958'465) // up to 9999-12-31
        malformed("a date cell is out of range");
    const qint64 day = qint64(std::floor(serial));
    QDate date;
    if (date1904)
        date = QDate(1904, 1, 1).addDays(day);
    else if (day < 60) // the 1900 system counts a 29 February 1900 that never was
        date = QDate(1899, 12, 31).addDays(day);
    else
        date = QDate(1899, 12, 30).addDays(day);
    return date.toString(QStringLiteral("yyyy/MM/dd"));
}

bool XlsxPackage::isDateFormatCode(const QString &code)
{
    bool quoted = false;
    int bracket = 0;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
            continue;
        }
        if (c == u'[') {
            ++bracket;
            continue;
        }
        if (c == u']') {
            bracket = std::max(0, bracket - 1);
            continue;
        }
        if (bracket > 0)
            continue;
        const QChar l = c.toLower();
        if (l == u'y' || l == u'm' || l == u'd' || l == u'h' || l == u's')
            return true;
    }
    return false;
}

} // namespace korvel
