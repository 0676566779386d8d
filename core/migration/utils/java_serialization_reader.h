#pragma once
// The reader of the older app's settings when they come as a Java object-serialization stream
// (magic 0xACED): just the part of the format a serialized settings map needs. The bytes come from
// outside, so every length is checked against what is left before anything is allocated, nesting
// is capped, and every refusal is a LegacyFormatException with a fixed text; nothing here can
// crash, loop or allocate beyond the input's own size.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace korvel {

// A file of the older app that cannot be read as what it claims to be.
class LegacyFormatException : public std::runtime_error {
public:
    explicit LegacyFormatException(const QString &message)
        : std::runtime_error(message.toStdString()), _message(message) {}
    const QString &message() const { return _message; }

private:
    QString _message;
};

class LegacyPrefsMap;

// One value of the settings map: a text, a set of texts, a map (a nested map or the field map of
// another class's object), nothing, and inside field maps also numbers and flags.
struct LegacyPrefValue {
    enum class Kind { null, text, set, map, integer, floating, flag };
    Kind kind = Kind::null;
    QString text;
    QStringList set;
    std::shared_ptr<const LegacyPrefsMap> map;
    qint64 integer = 0;
    double floating = 0;
    bool flag = false;

    static LegacyPrefValue ofText(QString t)
    {
        LegacyPrefValue v;
        v.kind = Kind::text;
        v.text = std::move(t);
        return v;
    }
    bool isSet() const { return kind == Kind::set; }
    // The text written into the filtered settings file: a text as is, nothing as the empty text,
    // a boxed number or flag (a field map holding only "value") as its plain text ("30", "true"),
    // another map in the form {key=value, ...}. Capped at maxChars, since shared references could
    // otherwise make a short stream spell out an enormous text.
    QString textForm(int maxChars = 65536) const;
};

// Text key to value, in the order the entries were read; a repeated key replaces the value in place.
class LegacyPrefsMap {
public:
    void set(const QString &key, LegacyPrefValue value);
    const LegacyPrefValue *find(const QString &key) const;
    const std::vector<std::pair<QString, LegacyPrefValue>> &entries() const { return _entries; }
    int size() const { return int(_entries.size()); }
    bool isEmpty() const { return _entries.empty(); }

private:
    std::vector<std::pair<QString, LegacyPrefValue>> _entries;
};

struct _JavaFieldDesc {
    QChar typeCode;
    QString name;
};

struct _JavaClassDesc {
    QString className;
    std::vector<_JavaFieldDesc> fields;
    bool hasWriteMethod = false;
    std::shared_ptr<const _JavaClassDesc> superClass;
};

// One skipped block of raw data among an object's extra data.
struct _BlockData {};

class _JavaSerializationReader {
public:
    // Deeper nesting than this is refused; a settings map needs three or four levels.
    static constexpr int maxDepth = 64;
    // A settings map holds a few dozen entries; a stream naming more objects than this is refused.
    static constexpr int maxHandles = 65536;

    explicit _JavaSerializationReader(QByteArray bytes) : _bytes(std::move(bytes)) {}

    // The settings map at the root of the stream. Throws LegacyFormatException.
    LegacyPrefsMap readRootHashMap();

    struct Item; // a content item (public for the implementation's helpers)

private:
    std::shared_ptr<Item> readContent(int depth);
    std::shared_ptr<const _JavaClassDesc> readClassDesc(int depth);
    std::shared_ptr<Item> readObject(int depth);
    std::shared_ptr<Item> readFieldValue(QChar typeCode, int depth);
    std::vector<std::shared_ptr<Item>> readAnnotations(int depth);
    std::shared_ptr<Item> handleEntry(qint32 handle);
    int reserveHandle();
    void addHandle(std::shared_ptr<Item> item);

    quint8 u8();
    quint16 u16();
    qint32 s32();
    qint64 s64();
    QByteArray take(quint64 length);
    QString utf(quint64 length);
    void need(quint64 length) const;

    QByteArray _bytes;
    qsizetype _pos = 0;
    std::vector<std::shared_ptr<Item>> _handles;
};

// Reads a whole serialization stream into its settings map. Throws LegacyFormatException.
LegacyPrefsMap parseJavaSerializedHashMap(const QByteArray &bytes);

} // namespace korvel
