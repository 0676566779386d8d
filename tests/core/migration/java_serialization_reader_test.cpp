// The reader of the older app's serialized settings map: real maps with texts, boxed values, sets
// and back-references, and the refusals of broken or hostile streams.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "java_stream_builder.h"
#include "migration/utils/java_serialization_reader.h"
#include "migration/utils/legacy_prefs_normalizer.h"

using namespace korvel;
using korvel::test::JavaStream;

namespace {

// Returns the refusal's message, or "<accepted>" so that a stream that parses shows up as a
// mismatch. Exceptions of other types propagate and fail the test.
QString refusal(const QByteArray &bytes)
{
    try {
        parseJavaSerializedHashMap(bytes);
    } catch (const LegacyFormatException &e) {
        return e.message();
    }
    return QStringLiteral("<accepted>");
}

} // namespace

TEST(JavaSerializationReader, ReadsASettingsMapWithTextsBoxedValuesSetsAndReferences)
{
    JavaStream s;
    // The size 5 is written into the map's block data, and the five key/value pairs follow before
    // end().
    s.header().hashMapBegin(QStringLiteral("java.util.HashMap"), 5);
    s.string(QStringLiteral("APP_PIN")).string(QStringLiteral("1234"));                 // handles 2, 3
    s.string(QStringLiteral("SETTLEMENT_DURATION")).boxedInteger(45);
    s.string(QStringLiteral("DARK_THEME")).boxedBoolean(true);
    s.string(QStringLiteral("APP_VERSION")).hashSet({QStringLiteral("a"), QStringLiteral("b")});
    // 0x71 is a back-reference. Handles count from 0x7E0000: the class descriptor is +0, the map
    // +1, "APP_PIN" +2 and "1234" +3, so 0x7E0003 yields "1234" again.
    s.string(QStringLiteral("COPY_OF_PIN")).u8(0x71).s32(0x7E0003);                      // back to "1234"
    s.end();

    const LegacyPrefsMap map = parseJavaSerializedHashMap(s.data());
    ASSERT_EQ(map.size(), 5);
    EXPECT_EQ(map.entries()[0].first, QStringLiteral("APP_PIN"));
    EXPECT_EQ(map.find(QStringLiteral("APP_PIN"))->textForm(), QStringLiteral("1234"));
    EXPECT_EQ(map.find(QStringLiteral("SETTLEMENT_DURATION"))->textForm(), QStringLiteral("45"));
    EXPECT_EQ(map.find(QStringLiteral("DARK_THEME"))->textForm(), QStringLiteral("true"));
    EXPECT_TRUE(map.find(QStringLiteral("APP_VERSION"))->isSet());
    EXPECT_EQ(map.find(QStringLiteral("APP_VERSION"))->set, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(map.find(QStringLiteral("COPY_OF_PIN"))->textForm(), QStringLiteral("1234"));

    // The filtered form keeps the kept keys that are not sets, in map order.
    EXPECT_EQ(_toPrefsXml(map), QStringLiteral("<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n<map>\n"
                                               "    <string name=\"APP_PIN\">1234</string>\n"
                                               "    <string name=\"SETTLEMENT_DURATION\">45</string>\n"
                                               "    <string name=\"DARK_THEME\">true</string>\n"
                                               "</map>\n"));
}

TEST(JavaSerializationReader, LinkedHashMapAndAnObjectOfAnotherClassAreMapsAtTheRoot)
{
    JavaStream linked;
    linked.header().hashMapBegin(QStringLiteral("java.util.LinkedHashMap"), 1);
    linked.string(QStringLiteral("RAS_ROUND_TYPE")).string(QStringLiteral("ROUND_UP")).end();
    EXPECT_EQ(parseJavaSerializedHashMap(linked.data()).find(QStringLiteral("RAS_ROUND_TYPE"))->textForm(),
              QStringLiteral("ROUND_UP"));

    // An object of another class gives its field map.
    JavaStream other;
    // Class com.example.Settings with two fields, an int count and a boolean on, no annotation and
    // no superclass. The values -7 and 1 follow, read as "-7" and "true".
    other.header().u8(0x73).u8(0x72).utf(QStringLiteral("com.example.Settings")).s64(1).u8(0x02).u16(2);
    other.u8('I').utf(QStringLiteral("count")).u8('Z').utf(QStringLiteral("on")).u8(0x78).u8(0x70);
    other.s32(-7).u8(1);
    const LegacyPrefsMap fields = parseJavaSerializedHashMap(other.data());
    EXPECT_EQ(fields.find(QStringLiteral("count"))->textForm(), QStringLiteral("-7"));
    EXPECT_EQ(fields.find(QStringLiteral("on"))->textForm(), QStringLiteral("true"));
}

// name becomes the test's suffix through the lambda at INSTANTIATE_TEST_SUITE_P, so it must be
// unique and hold only identifier characters.
struct Refusal {
    const char *name;
    QByteArray bytes;
    QString message;
};

class JavaSerializationRefusal : public ::testing::TestWithParam<Refusal> {};

// Besides the exact message, each refusal must come within 2 seconds. Lengths and counts claimed
// by a hostile stream cannot hold the reader up for long.
TEST_P(JavaSerializationRefusal, EndsInItsMessage)
{
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(refusal(GetParam().bytes), GetParam().message);
    EXPECT_LT(clock.elapsed(), 2000);
}

namespace {

// Each level writes a fresh class descriptor for x.Node with one object field, next, and then the
// field's value is the next level's object. The stream ends without closing any of them.
QByteArray deepNesting(int levels)
{
    // Objects whose one field is again an object of the same shape, 10,000 deep.
    JavaStream s;
    s.header();
    // At 10,000 levels the refusal must come from the depth limit, within the time bound, before
    // the unterminated end is reached.
    for (int i = 0; i < levels; ++i)
        s.u8(0x73).u8(0x72).utf(QStringLiteral("x.Node")).s64(1).u8(0x02).u16(1).u8('L').utf(QStringLiteral("next"))
            .string(QStringLiteral("Lx/Node;")).u8(0x78).u8(0x70);
    return s.data();
}

std::vector<Refusal> refusals()
{
    const QString end = QStringLiteral("Unexpected end of Java serialization stream");
    std::vector<Refusal> r;
    // Two bytes of magic and then nothing: the version cannot be read, so this gives the
    // end-of-stream refusal, as does the 3-byte case.
    r.push_back({"MagicOnly", QByteArray("\xAC\xED", 2), end});
    r.push_back({"ThreeBytes", QByteArray("\xAC\xED\x00", 3), end});
    // The message prints the magic in lowercase hex.
    r.push_back({"BadMagic", JavaStream().u16(0xCAFE).u16(5).data(),
                 QStringLiteral("Not a Java serialization stream (bad magic: 0xcafe)")});
    r.push_back({"TextAtRoot", JavaStream().header().string(QStringLiteral("x")).data(),
                 QStringLiteral("Expected a HashMap at the root of the stream, got String")});
    r.push_back({"NullAtRoot", JavaStream().header().u8(0x70).data(),
                 QStringLiteral("Expected a HashMap at the root of the stream, got null")});
    r.push_back({"Array", JavaStream().header().u8(0x75).data(), QStringLiteral("Arrays are not supported")});
    r.push_back({"ClassObject", JavaStream().header().u8(0x76).data(), QStringLiteral("Class objects are not supported")});
    r.push_back({"Enum", JavaStream().header().u8(0x7E).data(), QStringLiteral("Enum values are not supported")});
    r.push_back({"UnknownTag", JavaStream().header().u8(0x42).data(), QStringLiteral("Unexpected content tag: 0x42")});
    // No handle has been assigned yet, so even a handle above the base is past the table.
    r.push_back({"ReferencePastTable", JavaStream().header().u8(0x71).s32(0x7E00AB).data(),
                 QStringLiteral("Invalid back-reference handle: 0x7e00ab")});
    // Handle 5 lies below the 0x7E0000 base.
    r.push_back({"ReferenceBelowBase", JavaStream().header().u8(0x71).s32(5).data(),
                 QStringLiteral("Invalid back-reference handle: 0x5")});
    // A long-string length with only its top bit set, and one of the largest signed value, both
    // followed by no bytes. Either way the result must be the end-of-stream refusal.
    r.push_back({"LongStringOf2pow63", JavaStream().header().u8(0x7C).s64(0x8000000000000000ULL).data(), end});
    r.push_back({"LongStringPastEnd", JavaStream().header().u8(0x7C).s64(0x7FFFFFFFFFFFFFFFULL).data(), end});
    // A short string claims 0xFFFF bytes but only 3 follow.
    r.push_back({"StringPastEnd", JavaStream().header().u8(0x74).u16(0xFFFF).bytes("abc").data(), end});
    // A HashMap descriptor with no fields, whose data begins with a long block claiming 0x7FFFFFFF
    // bytes that are not there. The next case claims -1, and both must end in the same refusal.
    r.push_back({"LongBlockPastEnd",
                 JavaStream().header().u8(0x73).u8(0x72).utf(QStringLiteral("java.util.HashMap")).s64(1).u8(0x03).u16(0)
                     .u8(0x78).u8(0x70).u8(0x7A).s32(0x7FFFFFFF).data(),
                 end});
    r.push_back({"NegativeLongBlock",
                 JavaStream().header().u8(0x73).u8(0x72).utf(QStringLiteral("java.util.HashMap")).s64(1).u8(0x03).u16(0)
                     .u8(0x78).u8(0x70).u8(0x7A).s32(-1).data(),
                 end});
    // The class flags ask for externalizable reading, which is refused by class name.
    r.push_back({"Externalizable",
                 JavaStream().header().u8(0x73).u8(0x72).utf(QStringLiteral("a.B")).s64(1).u8(0x04).data(),
                 QStringLiteral("Externalizable class \"a.B\" is not supported")});
    r.push_back({"EnumClass", JavaStream().header().u8(0x73).u8(0x72).utf(QStringLiteral("a.E")).s64(1).u8(0x12).data(),
                 QStringLiteral("Enum class \"a.E\" is not supported")});
    r.push_back({"ProxyClass", JavaStream().header().u8(0x73).u8(0x7D).data(),
                 QStringLiteral("Dynamic proxy class descriptors are not supported")});
    r.push_back({"ObjectWithoutClass", JavaStream().header().u8(0x73).u8(0x70).data(),
                 QStringLiteral("Object is missing a class descriptor")});
    // After the object tag only a class descriptor, a reference or null can follow, and 0x33 is
    // none of these.
    r.push_back({"BadClassTag", JavaStream().header().u8(0x73).u8(0x33).data(),
                 QStringLiteral("Unexpected class descriptor tag: 0x33")});
    r.push_back({"UnknownFieldType",
                 JavaStream().header().u8(0x73).u8(0x72).utf(QStringLiteral("a.B")).s64(1).u8(0x02).u16(1).u8('Q')
                     .utf(QStringLiteral("f")).u8(0x78).u8(0x70).data(),
                 QStringLiteral("Unknown field type code: Q")});
    // The map claims one entry but holds only a key before end(), which gives the trailing-entries
    // message with the count 1.
    r.push_back({"OddMapEntries",
                 JavaStream().header().hashMapBegin(QStringLiteral("java.util.HashMap"), 1).string(QStringLiteral("k")).end().data(),
                 QStringLiteral("Malformed HashMap serialization: 1 trailing entries")});
    r.push_back({"Nesting10000Deep", deepNesting(10000), QStringLiteral("Java serialization stream is nested too deeply")});
    return r;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Streams, JavaSerializationRefusal, ::testing::ValuesIn(refusals()),
                         [](const auto &info) { return std::string(info.param.name); });

// Handles here: the class descriptor is 0x7E0000, the map 0x7E0001 and "k" 0x7E0002. The object's
// class reference therefore names a string.
TEST(JavaSerializationReader, AClassReferenceThatIsNoClassDescriptorIsRefused)
{
    // The first string takes handle 0x7E0000; an object naming it as its class is refused.
    const QByteArray bytes = JavaStream()
                                 .header()
                                 .hashMapBegin(QStringLiteral("java.util.HashMap"), 1)
                                 .string(QStringLiteral("k"))
                                 .u8(0x73).u8(0x71).s32(0x7E0002)
                                 .data();
    EXPECT_EQ(refusal(bytes), QStringLiteral("Back-reference did not resolve to a class descriptor"));
}

// "a" takes handle 0x7E0002 and the 1000-character text 0x7E0003. "b" is a back-reference to that
// text, so the parsed map holds it twice.
TEST(JavaSerializationReader, SharedReferencesCannotBlowUpTheTextForm)
{
    // Each level is a map holding the previous level twice: the text form would double per level.
    JavaStream s;
    s.header().hashMapBegin(QStringLiteral("java.util.HashMap"), 2);
    s.string(QStringLiteral("a")).string(QString(1000, QLatin1Char('x'))); // map handle 0x7E0001
    s.string(QStringLiteral("b")).u8(0x71).s32(0x7E0003);
    s.end();
    // The root map, with DARK_THEME pointing at a map that is referenced 40 levels deep would be
    // enormous; a value's text is capped instead.
    LegacyPrefValue big;
    big.kind = LegacyPrefValue::Kind::map;
    auto inner = std::make_shared<LegacyPrefsMap>(parseJavaSerializedHashMap(s.data()));
    // Each of the 40 levels holds the previous one under both "l" and "r". The innermost map would
    // be written 2^40 times, so textForm must stop at its cap, 65536 characters here, and do so
    // quickly.
    for (int i = 0; i < 40; ++i) {
        auto next = std::make_shared<LegacyPrefsMap>();
        LegacyPrefValue v;
        v.kind = LegacyPrefValue::Kind::map;
        v.map = inner;
        next->set(QStringLiteral("l"), v);
        next->set(QStringLiteral("r"), v);
        inner = next;
    }
    big.map = inner;
    QElapsedTimer clock;
    clock.start();
    EXPECT_LE(big.textForm().size(), 65536);
    EXPECT_LT(clock.elapsed(), 2000);
}
