/*
 * Reads a Java object serialization stream whose root must be a HashMap, turning it into a
 * LegacyPrefsMap of plain values. readRootHashMap checks the header and calls readContent, which
 * recurses through readObject, readClassDesc, readFieldValue and readAnnotations, each carrying a
 * depth stopped at maxDepth. Every string, class descriptor and object takes the next slot of
 * _handles in stream order, so a later back-reference resolves by index. HashMap and set classes
 * are rebuilt from their extra written entries, other objects become maps of their fields, and
 * malformed input throws LegacyFormatException.
 */
#include "migration/utils/java_serialization_reader.h"

#include <QLocale>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace korvel {

namespace {

QString hex(quint64 v) { return QString::number(v, 16); }

[[noreturn]] void fail(const QString &message) { throw LegacyFormatException(message); }

} // namespace

// One parsed stream element. It is a value, a class descriptor kept so back-references to it can
// be followed, or a placeholder for a block of raw data whose bytes are dropped.
struct _JavaSerializationReader::Item {
    enum class Kind { value, classDesc, block };
    Kind kind = Kind::value;
    LegacyPrefValue value;
    std::shared_ptr<const _JavaClassDesc> desc;

    static std::shared_ptr<Item> of(LegacyPrefValue v)
    {
        auto i = std::make_shared<Item>();
        i->value = std::move(v);
        return i;
    }
    static std::shared_ptr<Item> null() { return of(LegacyPrefValue()); }
    // The text form of an item used as a map key or set element.
    QString text() const { return kind == Kind::classDesc ? desc->className : kind == Kind::block ? QString() : value.textForm(); }
};

// ---- LegacyPrefsMap / LegacyPrefValue ----

void LegacyPrefsMap::set(const QString &key, LegacyPrefValue value)
{
    // A linear scan keeps insertion order. A repeated key replaces the value in its first
    // position: setting a, b, then a again gives a, b with a's new value.
    for (auto &entry : _entries) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    _entries.emplace_back(key, std::move(value));
}

// Linear search; null when the key is absent.
const LegacyPrefValue *LegacyPrefsMap::find(const QString &key) const
{
    for (const auto &entry : _entries)
        if (entry.first == key)
            return &entry.second;
    return nullptr;
}

namespace {

// Stops once out reaches maxChars, and the last piece may overrun until textForm cuts it. A set
// prints as "[x, y]" and a map as "{a=1, b=true}"; null adds nothing. 0.1 prints in shortest form
// as "0.1", while inf and nan use plain number formatting.
void appendTextForm(const LegacyPrefValue &v, QString &out, int maxChars, int depth)
{
    if (out.size() >= maxChars)
        return;
    switch (v.kind) {
    case LegacyPrefValue::Kind::null:
        break;
    case LegacyPrefValue::Kind::text:
        out += v.text;
        break;
    case LegacyPrefValue::Kind::integer:
        out += QString::number(v.integer);
        break;
    case LegacyPrefValue::Kind::floating:
        out += std::isfinite(v.floating) ? QString::number(v.floating, 'g', QLocale::FloatingPointShortest)
                                         : QString::number(v.floating);
        break;
    case LegacyPrefValue::Kind::flag:
        out += v.flag ? QStringLiteral("true") : QStringLiteral("false");
        break;
    case LegacyPrefValue::Kind::set:
        out += QLatin1Char('[') + v.set.join(QStringLiteral(", ")) + QLatin1Char(']');
        break;
    case LegacyPrefValue::Kind::map: {
        const auto &entries = v.map->entries();
        // A boxed number or flag (java.lang.Integer, Boolean, ...) is the field map {value: x}.
        if (entries.size() == 1 && entries.front().first == QLatin1String("value") &&
            entries.front().second.kind != LegacyPrefValue::Kind::map) {
            // A boxed 5 therefore prints as 5, not {value=5}. A map under value is not unwrapped.
            appendTextForm(entries.front().second, out, maxChars, depth + 1);
            break;
        }
        out += QLatin1Char('{');
        bool first = true;
        for (const auto &[key, value] : entries) {
            // Entries of maps nested deeper than maxDepth are left out, keeping the walk bounded.
            if (out.size() >= maxChars || depth > _JavaSerializationReader::maxDepth)
                break;
            if (!first)
                out += QStringLiteral(", ");
            first = false;
            out += key + QLatin1Char('=');
            appendTextForm(value, out, maxChars, depth + 1);
        }
        out += QLatin1Char('}');
        break;
    }
    }
}

} // namespace

// The recursive form can overshoot by one piece; the truncation gives an exact cap.
QString LegacyPrefValue::textForm(int maxChars) const
{
    QString out;
    appendTextForm(*this, out, maxChars, 0);
    if (out.size() > maxChars)
        out.truncate(maxChars);
    return out;
}

// ---- primitive reads ----

void _JavaSerializationReader::need(quint64 length) const
{
    // Compares against the bytes left instead of adding to _pos, so a huge length cannot overflow.
    // With 10 bytes and _pos 8, a request of 4 fails because 4 > 2.
    if (length > quint64(_bytes.size() - _pos))
        fail(QStringLiteral("Unexpected end of Java serialization stream"));
}

quint8 _JavaSerializationReader::u8()
{
    need(1);
    return quint8(_bytes[_pos++]);
}

quint16 _JavaSerializationReader::u16()
{
    need(2);
    // Numbers in the stream are big-endian.
    const quint16 v = qFromBigEndian<quint16>(_bytes.constData() + _pos);
    _pos += 2;
    return v;
}

qint32 _JavaSerializationReader::s32()
{
    need(4);
    const qint32 v = qFromBigEndian<qint32>(_bytes.constData() + _pos);
    _pos += 4;
    return v;
}

qint64 _JavaSerializationReader::s64()
{
    need(8);
    const qint64 v = qFromBigEndian<qint64>(_bytes.constData() + _pos);
    _pos += 8;
    return v;
}

QByteArray _JavaSerializationReader::take(quint64 length)
{
    need(length); // before any allocation: a length of 2^63 ends here
    QByteArray out = _bytes.mid(_pos, qsizetype(length));
    _pos += qsizetype(length);
    return out;
}

QString _JavaSerializationReader::utf(quint64 length) { return QString::fromUtf8(take(length)); }

// Caps the table at maxHandles so a stream cannot grow it without bound. Every entry takes a slot,
// empty ones included.
void _JavaSerializationReader::addHandle(std::shared_ptr<Item> item)
{
    if (_handles.size() >= size_t(maxHandles))
        fail(QStringLiteral("Java serialization stream holds too many objects"));
    _handles.push_back(std::move(item));
}

// Takes an empty slot now so that an item whose contents are read later keeps its place in stream
// order.
int _JavaSerializationReader::reserveHandle()
{
    addHandle(nullptr);
    return int(_handles.size() - 1);
}

// Handle numbers start at 0x7E0000, so 0x7E0000 names the first entry and 0x7E0002 the third. Any
// number below the base or past the table fails.
std::shared_ptr<_JavaSerializationReader::Item> _JavaSerializationReader::handleEntry(qint32 handle)
{
    constexpr qint64 base = 0x7E0000;
    const qint64 index = qint64(handle) - base;
    if (index < 0 || index >= qint64(_handles.size()))
        fail(QStringLiteral("Invalid back-reference handle: 0x") + hex(quint32(handle)));
    // An object still being read has no entry yet: the reference gives nothing.
    return _handles[size_t(index)] ? _handles[size_t(index)] : Item::null();
}

// ---- the grammar ----

LegacyPrefsMap _JavaSerializationReader::readRootHashMap()
{
    const quint16 magic = u16();
    if (magic != 0xACED)
        fail(QStringLiteral("Not a Java serialization stream (bad magic: 0x") + hex(magic) + QLatin1Char(')'));
    (void)u16(); // version
    // The version is not checked, and bytes after the single root item are ignored. Any
    // non-collection object also becomes a map (of its fields), so it passes this check too.
    const auto root = readContent(0);
    if (root->kind == Item::Kind::value && root->value.kind == LegacyPrefValue::Kind::map)
        return *root->value.map;
    QString kind;
    if (root->kind == Item::Kind::classDesc)
        kind = QStringLiteral("ClassDesc");
    else if (root->kind == Item::Kind::block)
        kind = QStringLiteral("BlockData");
    else {
        switch (root->value.kind) {
        case LegacyPrefValue::Kind::null: kind = QStringLiteral("null"); break;
        case LegacyPrefValue::Kind::text: kind = QStringLiteral("String"); break;
        case LegacyPrefValue::Kind::set: kind = QStringLiteral("Set"); break;
        default: kind = QStringLiteral("Object"); break;
        }
    }
    fail(QStringLiteral("Expected a HashMap at the root of the stream, got ") + kind);
}

std::shared_ptr<_JavaSerializationReader::Item> _JavaSerializationReader::readContent(int depth)
{
    if (depth > maxDepth)
        fail(QStringLiteral("Java serialization stream is nested too deeply"));
    // Dispatches on one tag byte. Null, back-references, objects and the two string forms are
    // read; class objects, arrays and enums throw.
    const quint8 tag = u8();
    switch (tag) {
    case 0x70:
        return Item::null();
    case 0x71:
        return handleEntry(s32());
    case 0x72:
    case 0x76:
        fail(QStringLiteral("Class objects are not supported"));
    case 0x73:
        return readObject(depth + 1);
    case 0x74: {
        // A string with a 16-bit length. Like every string, it takes a handle after it is read.
        auto item = Item::of(LegacyPrefValue::ofText(utf(u16())));
        addHandle(item);
        return item;
    }
    case 0x75:
        fail(QStringLiteral("Arrays are not supported"));
    case 0x7C: {
        // A string with a 64-bit length. A negative length is refused here, and an oversized one
        // by take before any allocation.
        const qint64 length = s64();
        if (length < 0)
            fail(QStringLiteral("Unexpected end of Java serialization stream"));
        auto item = Item::of(LegacyPrefValue::ofText(utf(quint64(length))));
        addHandle(item);
        return item;
    }
    case 0x7E:
        fail(QStringLiteral("Enum values are not supported"));
    default:
        fail(QStringLiteral("Unexpected content tag: 0x") + hex(tag));
    }
}

// Gives a new descriptor, nullptr for the null tag that ends a superclass chain, or a shared one
// through a back-reference that must resolve to a descriptor.
std::shared_ptr<const _JavaClassDesc> _JavaSerializationReader::readClassDesc(int depth)
{
    if (depth > maxDepth)
        fail(QStringLiteral("Java serialization stream is nested too deeply"));
    const quint8 tag = u8();
    switch (tag) {
    case 0x72: {
        auto desc = std::make_shared<_JavaClassDesc>();
        desc->className = utf(u16());
        (void)take(8); // serial version number
        // The slot is taken after the name and serial number but before the fields, so strings
        // read for field types get later handles than the descriptor.
        const int slot = reserveHandle();
        const quint8 flags = u8();
        const QString quoted = QLatin1Char('"') + desc->className + QLatin1Char('"');
        if (flags & 0x04)
            fail(QStringLiteral("Externalizable class ") + quoted + QStringLiteral(" is not supported"));
        if (flags & 0x10)
            fail(QStringLiteral("Enum class ") + quoted + QStringLiteral(" is not supported"));
        const quint16 count = u16();
        // Object and array fields carry their type name as a content item, which is read and
        // dropped; primitive fields have only a code and a name.
        for (quint16 i = 0; i < count; ++i) {
            _JavaFieldDesc field;
            field.typeCode = QChar(QLatin1Char(char(u8())));
            field.name = utf(u16());
            if (field.typeCode == QLatin1Char('[') || field.typeCode == QLatin1Char('L'))
                (void)readContent(depth + 1);
            desc->fields.push_back(std::move(field));
        }
        (void)readAnnotations(depth + 1);
        // Class annotations are skipped, then the superclass descriptor follows, recursively,
        // until the null tag ends the chain.
        desc->superClass = readClassDesc(depth + 1);
        // Flag bit 0x01 marks a class that writes extra data after its fields; readObject reads
        // that data as annotations.
        desc->hasWriteMethod = flags & 0x01;
        auto item = std::make_shared<Item>();
        item->kind = Item::Kind::classDesc;
        item->desc = desc;
        _handles[size_t(slot)] = item;
        return desc;
    }
    case 0x7D:
        fail(QStringLiteral("Dynamic proxy class descriptors are not supported"));
    case 0x71: {
        const auto entry = handleEntry(s32());
        if (entry->kind != Item::Kind::classDesc)
            fail(QStringLiteral("Back-reference did not resolve to a class descriptor"));
        return entry->desc;
    }
    case 0x70:
        return nullptr;
    default:
        fail(QStringLiteral("Unexpected class descriptor tag: 0x") + hex(tag));
    }
}

std::shared_ptr<_JavaSerializationReader::Item> _JavaSerializationReader::readObject(int depth)
{
    // The descriptor is read before the object's slot is reserved, matching the stream's handle
    // order.
    const auto desc = readClassDesc(depth + 1);
    if (!desc)
        fail(QStringLiteral("Object is missing a class descriptor"));
    // The slot stays empty until the object is done, so a reference back to it from inside its own
    // fields resolves to null.
    const int slot = reserveHandle();

    std::vector<const _JavaClassDesc *> chain;
    for (const _JavaClassDesc *d = desc.get(); d; d = d->superClass.get()) {
        // A chain longer than the nesting cap cannot come from this stream's own recursion, but
        // descriptors shared through references could be chained; keep the walk bounded.
        if (int(chain.size()) > maxDepth)
            fail(QStringLiteral("Java serialization stream is nested too deeply"));
        chain.push_back(d);
    }
    auto fields = std::make_shared<LegacyPrefsMap>();
    std::vector<std::shared_ptr<Item>> extra;
    // Walks from the topmost superclass down, the order in which field values are written. A
    // subclass field with a superclass field's name overwrites it in the map.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        for (const auto &field : (*it)->fields) {
            const auto item = readFieldValue(field.typeCode, depth + 1);
            fields->set(field.name, item->kind == Item::Kind::value ? item->value : LegacyPrefValue());
        }
        // The extra written data of every class in the chain is pooled, in stream order.
        if ((*it)->hasWriteMethod) {
            auto more = readAnnotations(depth + 1);
            extra.insert(extra.end(), more.begin(), more.end());
        }
    }

    std::shared_ptr<Item> result;
    const QString &name = desc->className;
    // Leading data blocks are skipped, and the entries follow them. For example, [block, "a", "x",
    // "b", "y"] gives first 1, left 4 and the pairs a=x, b=y.
    size_t first = 0;
    while (first < extra.size() && extra[first]->kind == Item::Kind::block)
        ++first;
    const size_t left = extra.size() - first;
    if (name == QLatin1String("java.util.HashMap") || name == QLatin1String("java.util.LinkedHashMap")) {
        if (left % 2 != 0)
            fail(QStringLiteral("Malformed HashMap serialization: ") + QString::number(left) +
                 QStringLiteral(" trailing entries"));
        auto map = std::make_shared<LegacyPrefsMap>();
        // Keys become their text form. A value that is a descriptor or block becomes null, and a
        // repeated key keeps its first position.
        for (size_t i = first; i + 1 < extra.size(); i += 2) {
            const auto &value = extra[i + 1];
            map->set(extra[i]->text(), value->kind == Item::Kind::value ? value->value : LegacyPrefValue());
        }
        LegacyPrefValue v;
        v.kind = LegacyPrefValue::Kind::map;
        v.map = map;
        result = Item::of(std::move(v));
    } else if (name == QLatin1String("java.util.HashSet") || name == QLatin1String("java.util.LinkedHashSet") ||
               name == QLatin1String("java.util.TreeSet")) {
        LegacyPrefValue v;
        v.kind = LegacyPrefValue::Kind::set;
        // Set elements are kept as text only, in stream order; a block becomes an empty element.
        for (size_t i = first; i < extra.size(); ++i)
            v.set.append(extra[i]->text());
        result = Item::of(std::move(v));
    } else {
        // Any other class, boxed numbers included, becomes the map of its own and inherited
        // fields.
        LegacyPrefValue v;
        v.kind = LegacyPrefValue::Kind::map;
        v.map = fields;
        result = Item::of(std::move(v));
    }
    // Filled last, so later references resolve to the finished value.
    _handles[size_t(slot)] = result;
    return result;
}

// Primitives are decoded big-endian; object and array fields read a full content item. For
// example, byte 0xFF is -1, short 0xFFFF is -1 and char 0xFFFF is 65535. Any non-zero boolean byte
// is true.
std::shared_ptr<_JavaSerializationReader::Item> _JavaSerializationReader::readFieldValue(QChar typeCode, int depth)
{
    LegacyPrefValue v;
    switch (typeCode.unicode()) {
    case 'B':
        v.kind = LegacyPrefValue::Kind::integer;
        v.integer = qint8(u8());
        break;
    case 'C':
        v.kind = LegacyPrefValue::Kind::integer;
        v.integer = u16();
        break;
    case 'D': {
        v.kind = LegacyPrefValue::Kind::floating;
        const qint64 bits = s64();
        // Float and double keep their exact bit patterns; a float is widened to double.
        std::memcpy(&v.floating, &bits, sizeof bits);
        break;
    }
    case 'F': {
        v.kind = LegacyPrefValue::Kind::floating;
        const qint32 bits = s32();
        float f;
        std::memcpy(&f, &bits, sizeof bits);
        v.floating = f;
        break;
    }
    case 'I':
        v.kind = LegacyPrefValue::Kind::integer;
        v.integer = s32();
        break;
    case 'J':
        v.kind = LegacyPrefValue::Kind::integer;
        v.integer = s64();
        break;
    case 'S':
        v.kind = LegacyPrefValue::Kind::integer;
        v.integer = qint16(u16());
        break;
    case 'Z':
        v.kind = LegacyPrefValue::Kind::flag;
        v.flag = u8() != 0;
        break;
    case '[':
    case 'L':
        return readContent(depth);
    default:
        fail(QStringLiteral("Unknown field type code: ") + typeCode);
    }
    return Item::of(std::move(v));
}

// Peeks at the next byte without consuming it, so that anything other than the end marker or a
// block goes whole to readContent.
std::vector<std::shared_ptr<_JavaSerializationReader::Item>> _JavaSerializationReader::readAnnotations(int depth)
{
    std::vector<std::shared_ptr<Item>> items;
    for (;;) {
        need(1);
        const quint8 next = quint8(_bytes[_pos]);
        if (next == 0x78) {
            ++_pos;
            return items;
        }
        auto block = [] {
            auto b = std::make_shared<Item>();
            b->kind = Item::Kind::block;
            return b;
        };
        if (next == 0x77) {
            ++_pos;
            (void)take(u8());
            // The block's bytes are discarded, but the placeholder still marks that a block was
            // there, which readObject needs to skip leading blocks.
            items.push_back(block());
        } else if (next == 0x7A) {
            ++_pos;
            // A block with a 32-bit length. A negative length is refused before take.
            const qint32 length = s32();
            if (length < 0)
                fail(QStringLiteral("Unexpected end of Java serialization stream"));
            (void)take(quint64(length));
            items.push_back(block());
        } else {
            items.push_back(readContent(depth));
        }
    }
}

// A fresh reader per call, so handles never carry over between streams.
LegacyPrefsMap parseJavaSerializedHashMap(const QByteArray &bytes)
{
    _JavaSerializationReader reader(bytes);
    return reader.readRootHashMap();
}

} // namespace korvel
