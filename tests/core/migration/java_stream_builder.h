#pragma once
// Writes Java serialization streams byte by byte, the way the older app's settings map was
// written, so tests can build real and broken streams without binary fixtures.
#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <initializer_list>
#include <utility>

namespace korvel::test {

class JavaStream {
public:
    JavaStream &u8(int v) { _b.append(char(v)); return *this; }
    JavaStream &u16(int v) { return raw(2, quint64(v)); }
    JavaStream &s32(qint64 v) { return raw(4, quint64(v)); }
    JavaStream &s64(quint64 v) { return raw(8, v); }
    JavaStream &bytes(const QByteArray &b) { _b.append(b); return *this; }
    JavaStream &utf(const QString &s) { const QByteArray u = s.toUtf8(); u16(int(u.size())); return bytes(u); }
    JavaStream &header() { return u16(0xACED).u16(5); }
    // TC_STRING
    JavaStream &string(const QString &s) { return u8(0x74).utf(s); }
    // A HashMap of text keys and text values (one handle for the class, one for the map, one per
    // string written).
    JavaStream &hashMapBegin(const QString &cls = QStringLiteral("java.util.HashMap"), int size = 0)
    {
        u8(0x73).u8(0x72).utf(cls).s64(0x0507DAC1C31660D1ULL).u8(0x03).u16(2);
        u8('F').utf(QStringLiteral("loadFactor"));
        u8('I').utf(QStringLiteral("threshold"));
        u8(0x78).u8(0x70);             // no annotation, no superclass
        raw(4, 0x3F400000).s32(12);    // loadFactor 0.75, threshold
        return u8(0x77).u8(8).s32(16).s32(size); // capacity and size as block data
    }
    JavaStream &end() { return u8(0x78); }
    JavaStream &boxedInteger(qint32 v)
    {
        u8(0x73).u8(0x72).utf(QStringLiteral("java.lang.Integer")).s64(0x12E2A0A4F7818738ULL).u8(0x02).u16(1);
        u8('I').utf(QStringLiteral("value")).u8(0x78);
        u8(0x72).utf(QStringLiteral("java.lang.Number")).s64(0x86AC951D0B94E08BULL).u8(0x02).u16(0).u8(0x78).u8(0x70);
        return s32(v);
    }
    JavaStream &boxedBoolean(bool v)
    {
        u8(0x73).u8(0x72).utf(QStringLiteral("java.lang.Boolean")).s64(0xCD207280D59CFAEEULL).u8(0x02).u16(1);
        u8('Z').utf(QStringLiteral("value")).u8(0x78).u8(0x70);
        return u8(v ? 1 : 0);
    }
    JavaStream &hashSet(std::initializer_list<QString> items)
    {
        u8(0x73).u8(0x72).utf(QStringLiteral("java.util.HashSet")).s64(0xBA44859596B8B734ULL).u8(0x03).u16(0);
        u8(0x78).u8(0x70);
        u8(0x77).u8(12).s32(16).s32(0x3F400000).s32(int(items.size()));
        for (const auto &i : items)
            string(i);
        return end();
    }
    QByteArray data() const { return _b; }

private:
    JavaStream &raw(int n, quint64 v)
    {
        for (int i = n - 1; i >= 0; --i)
            _b.append(char((v >> (8 * i)) & 0xFF));
        return *this;
    }
    QByteArray _b;
};

} // namespace korvel::test
