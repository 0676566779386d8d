#include "excel/xlsx_package.h"
#include "excel/xlsx_xml_scanner.h"

#include <QDate>
#include <QDir>
#include <charconv>
#include <cmath>
#include <map>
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

// The package, opened over the bytes in memory, inflating each part under the size caps.
class Package {
public:
    Package(const QByteArray &bytes, const ExcelConfig &config) : _config(config)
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
        return readIndex(zip_uint64_t(index));
    }

    qint64 inflateEverything()
    {
        qint64 total = 0;
        const zip_int64_t n = zip_get_num_entries(_zip.get(), 0);
        for (zip_int64_t i = 0; i < n; ++i)
            total += readIndex(zip_uint64_t(i)).size();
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

    QByteArray readIndex(zip_uint64_t index)
    {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(_zip.get(), index, 0, &st) != 0)
            malformed("unreadable part");
        // The stated size is only a first check: the reading below counts what really comes out.
        if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(_config.maxPartBytes))
            malformed("a part of the workbook is too large");
        std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(_zip.get(), index, 0));
        if (!file)
            malformed("unreadable part");
        QByteArray out;
        char buffer[64 * 1024];
        for (;;) {
            const zip_int64_t got = zip_fread(file.get(), buffer, sizeof buffer);
            if (got < 0)
                malformed("a part of the workbook is damaged");
            if (got == 0)
                break;
            if (out.size() + got > _config.maxPartBytes || _inflated + got > _config.maxTotalBytes)
                malformed("the workbook inflates beyond the allowed size");
            out.append(buffer, qsizetype(got));
            _inflated += got;
        }
        return out;
    }

    const ExcelConfig &_config;
    std::unique_ptr<zip_t, ZipCloser> _zip;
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

void checkLength(const QString &text, const ExcelConfig &config)
{
    if (text.size() > config.maxStringLength)
        malformed("a text of the workbook is too long");
}

// The same for UTF-8 bytes: never more characters than bytes, so only a long one is counted.
void checkLength(std::string_view utf8, const ExcelConfig &config)
{
    if (qsizetype(utf8.size()) > config.maxStringLength
        && QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).size() > config.maxStringLength)
        malformed("a text of the workbook is too long");
}

QString toQString(std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

// A decoded attribute of the scanner's element; empty when absent.
std::string_view attributeText(const XlsxXmlScanner &xml, std::string_view name, std::string &scratch)
{
    const std::optional<std::string_view> raw = xml.rawAttribute(name);
    if (!raw)
        return {};
    if (!XlsxXmlScanner::needsDecoding(*raw, true))
        return *raw;
    scratch.clear();
    XlsxXmlScanner::decodeInto(*raw, true, scratch);
    return scratch;
}

std::string_view trimmedAscii(std::string_view t)
{
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\n' || t.front() == '\r'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\n' || t.back() == '\r'))
        t.remove_suffix(1);
    return t;
}

// A whole number written plainly; anything else (a sign, other blanks) goes through Qt's
// conversion, which the reader has always used.
qint64 toInt64(std::string_view text, bool *ok)
{
    const std::string_view t = trimmedAscii(text);
    qint64 n = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (error == std::errc() && end == t.data() + t.size() && !t.empty()) {
        *ok = true;
        return n;
    }
    return toQString(text).trimmed().toLongLong(ok);
}

// The text of an <si> or <is> element: its <t> and the <t> of its runs, without phonetic runs.
QString readRichText(XlsxXmlScanner &xml, const ExcelConfig &config, std::string &text, std::string &scratch)
{
    text.clear();
    const int depth = xml.depth();
    int phonetic = 0;
    for (;;) {
        const XlsxXmlScanner::Token t = xml.next();
        if (t == XlsxXmlScanner::Token::startElement) {
            if (xml.nameIs("rPh")) {
                ++phonetic;
            } else if (xml.nameIs("t") && phonetic == 0) {
                text += xml.readElementText(scratch);
                // A character takes at most three bytes: far over in bytes is over in characters.
                if (qsizetype(text.size()) > 3 * qsizetype(config.maxStringLength))
                    malformed("a text of the workbook is too long");
            }
        } else if (t == XlsxXmlScanner::Token::endElement) {
            if (xml.depth() < depth)
                break;
            if (xml.nameIs("rPh"))
                --phonetic;
        }
    }
    QString result = toQString(text);
    checkLength(result, config);
    return result;
}

std::vector<QString> readSharedStrings(Package &package, const QString &part, const ExcelConfig &config)
{
    std::vector<QString> strings;
    if (part.isEmpty() || !package.has(part))
        return strings;
    const QByteArray data = package.read(part);
    XlsxXmlScanner xml(data);
    std::string text, scratch;
    while (xml.next() != XlsxXmlScanner::Token::end) {
        if (xml.isStart("si")) {
            if (int(strings.size()) >= config.maxSharedStrings)
                malformed("the shared-string table is too large");
            strings.push_back(readRichText(xml, config, text, scratch));
        }
    }
    return strings;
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

XlsxCell numberCell(std::string_view text)
{
    XlsxCell cell;
    // The plain forms every writer uses take the quick way; Qt's conversion decides the rest.
    qint64 n = 0;
    const char *end = text.data() + text.size();
    if (const auto r = std::from_chars(text.data(), end, n); !text.empty() && r.ec == std::errc() && r.ptr == end) {
        cell.kind = XlsxCell::Kind::integer;
        cell.integer = n;
        return cell;
    }
    double d = 0;
    if (const auto r = std::from_chars(text.data(), end, d); !text.empty() && r.ec == std::errc() && r.ptr == end) {
        if (!std::isfinite(d))
            malformed("a number cell holds no number");
        cell.kind = XlsxCell::Kind::floating;
        cell.number = d;
        return cell;
    }
    const QString q = toQString(text);
    const QStringView t = QStringView(q).trimmed();
    bool ok = false;
    n = t.toLongLong(&ok);
    if (ok) {
        cell.kind = XlsxCell::Kind::integer;
        cell.integer = n;
        return cell;
    }
    d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        malformed("a number cell holds no number");
    cell.kind = XlsxCell::Kind::floating;
    cell.number = d;
    return cell;
}

struct SheetContext {
    const std::vector<QString> &sharedStrings;
    const std::vector<bool> &dateStyles;
    bool date1904 = false;
    const ExcelConfig &config;
    qint64 &cellBudget;
};

// Buffers reused from cell to cell.
struct CellScratch {
    std::string type, style, value, formula, text, run;
};

XlsxCell readCell(XlsxXmlScanner &xml, const SheetContext &ctx, CellScratch &scratch)
{
    const std::string_view type = attributeText(xml, "t", scratch.type);
    bool styleOk = false;
    int style = 0;
    if (const std::optional<std::string_view> s = xml.rawAttribute("s")) {
        const auto r = std::from_chars(s->data(), s->data() + s->size(), style);
        styleOk = !s->empty() && r.ec == std::errc() && r.ptr == s->data() + s->size();
        if (!styleOk)
            style = toQString(attributeText(xml, "s", scratch.style)).toInt(&styleOk);
    }
    std::string_view value, formula;
    QString inlineText;
    bool hasValue = false, hasFormula = false, hasInline = false;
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
            inlineText = readRichText(xml, ctx.config, scratch.text, scratch.run);
            hasInline = true;
        }
    }
    XlsxCell cell;
    if (hasFormula) {
        // The formula's own text, not a value some other program computed for it.
        cell.kind = XlsxCell::Kind::formula;
        cell.text = toQString(formula);
        return cell;
    }
    if (type == "inlineStr") {
        if (hasInline) {
            cell.kind = XlsxCell::Kind::text;
            cell.text = inlineText;
        }
        return cell;
    }
    if (!hasValue)
        return cell;
    if (type == "s") {
        bool ok = false;
        const qint64 index = toInt64(value, &ok);
        if (!ok || index < 0 || index >= qint64(ctx.sharedStrings.size()))
            malformed("a cell points outside the shared-string table");
        cell.kind = XlsxCell::Kind::text;
        cell.text = ctx.sharedStrings[std::size_t(index)];
    } else if (type == "str" || type == "e") {
        cell.kind = XlsxCell::Kind::text;
        cell.text = toQString(value);
    } else if (type == "b") {
        const QString v = toQString(value).trimmed();
        cell.kind = XlsxCell::Kind::boolean;
        cell.flag = v == u"1" || v == u"true";
    } else if (type == "d") {
        const QString v = toQString(value);
        cell.kind = XlsxCell::Kind::date;
        const QDate d = QDate::fromString(v.left(10), Qt::ISODate);
        cell.text = d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : v;
    } else if (type.empty() || type == "n") {
        cell = numberCell(value);
        if (styleOk && style >= 0 && style < int(ctx.dateStyles.size()) && ctx.dateStyles[std::size_t(style)]) {
            const double serial = cell.kind == XlsxCell::Kind::integer ? double(cell.integer) : cell.number;
            cell = XlsxCell();
            cell.kind = XlsxCell::Kind::date;
            cell.text = XlsxPackage::serialDateText(serial, ctx.date1904);
        }
    } else {
        malformed("unknown cell type");
    }
    return cell;
}

XlsxSheetData readSheet(Package &package, const QString &part, const QString &name, const SheetContext &ctx)
{
    XlsxSheetData sheet;
    sheet.name = name;
    const qint64 lastAllowedRow = qint64(ctx.config.maxRows) + 1; // the header row and maxRows data rows
    auto &rows = sheet.rows;                                        // grows only as far as the last value
    int widest = 0;
    qint64 currentRow = 0;
    int nextColumn = 0;
    bool inSheetData = false;
    CellScratch scratch;
    std::string reference;
    const QByteArray data = package.read(part);
    XlsxXmlScanner xml(data);
    for (;;) {
        const XlsxXmlScanner::Token t = xml.next();
        if (t == XlsxXmlScanner::Token::end)
            break;
        if (t == XlsxXmlScanner::Token::startElement) {
            if (xml.nameIs("sheetData")) {
                inSheetData = true;
            } else if (inSheetData && xml.nameIs("row")) {
                const std::string_view r = attributeText(xml, "r", reference);
                if (r.empty()) {
                    ++currentRow;
                } else {
                    bool ok = false;
                    const qint64 n = toInt64(r, &ok);
                    if (!ok || n < 1 || n > 1'048'576)
                        malformed("a row number is invalid");
                    currentRow = n;
                }
                nextColumn = 0;
            } else if (inSheetData && xml.nameIs("c")) {
                if (currentRow == 0)
                    malformed("a cell outside a row");
                int column = nextColumn;
                const std::string_view ref = attributeText(xml, "r", reference);
                if (!ref.empty()) {
                    qint64 refRow = 0;
                    if (!parseReference(ref, column, refRow) || refRow != currentRow)
                        malformed("a cell reference is invalid");
                }
                if (column >= ctx.config.maxColumns)
                    malformed("a row is wider than allowed");
                nextColumn = column + 1;
                XlsxCell cell = readCell(xml, ctx, scratch);
                if (cell.kind == XlsxCell::Kind::empty)
                    continue;
                if (currentRow > lastAllowedRow)
                    throw ExcelReadError(ExcelReadError::Kind::tooManyRows, "too many rows");
                if (--ctx.cellBudget < 0)
                    malformed("the workbook has too many cells");
                if (qint64(rows.size()) < currentRow)
                    rows.resize(std::size_t(currentRow));
                std::vector<XlsxCell> &row = rows[std::size_t(currentRow - 1)];
                if (int(row.size()) <= column) {
                    if (row.capacity() <= std::size_t(column)) // a new row: room for the widest one so far
                        row.reserve(std::size_t(std::max(widest, column + 1)));
                    row.resize(std::size_t(column + 1));
                }
                row[std::size_t(column)] = std::move(cell); // a cell given twice: the last one holds
                widest = std::max(widest, column + 1);
            }
        } else if (t == XlsxXmlScanner::Token::endElement && xml.nameIs("sheetData")) {
            inSheetData = false;
        }
    }
    for (std::vector<XlsxCell> &row : rows)
        row.resize(std::size_t(widest));
    return sheet;
}

QString workbookPart(Package &package)
{
    for (const auto &[id, rel] : readRelationships(package, QStringLiteral("_rels/.rels"), QString()))
        if (rel.type.endsWith(QLatin1String("/officeDocument")))
            return rel.target;
    return QStringLiteral("xl/workbook.xml");
}

} // namespace

std::vector<XlsxSheetData> XlsxPackage::decode(const QByteArray &bytes, const ExcelConfig &config)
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
    const std::vector<QString> shared = readSharedStrings(package, sharedPart, config);
    const std::vector<bool> dateStyles = readDateStyles(package, stylesPart);
    qint64 cellBudget = config.maxCells;
    const SheetContext ctx{shared, dateStyles, date1904, config, cellBudget};

    std::vector<XlsxSheetData> sheets;
    for (const SheetRef &ref : sheetRefs)
        sheets.push_back(readSheet(package, ref.part, ref.name, ctx));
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
