// The one-pass JSON reader of sync answers: it must accept, reject and decode exactly what the
// JSON library does, so each case is read by both and the results compared.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "datastore/data_store.h"
#include "datastore/datastore_models.h"
#include "datastore/json_event_reader.h"
#include "support/json_document_sink.h"
#include "support/sync_response_text.h"

namespace korvel {
namespace {

using Json = nlohmann::ordered_json;

// Checks the one-pass event reader against the JSON library. Each document is read twice: by
// JsonDocumentSink, which builds a value from the reader's events, and by the library's
// non-throwing parse. Both must accept or refuse alike, and for an accepted text the dumps and
// value kinds must match. Further tests cover very deep nesting, leaving out members by name, how
// SyncResponse::parse turns row arrays into shapes and bound values, and that reading a large
// answer split over several threads gives the same description as one pass.
std::optional<Json> readFast(const std::string &text)
{
    return test::JsonDocumentSink::read(text.data(), text.data() + text.size());
}

// With exceptions off, a refused text comes back as a discarded value; mapping it to nullopt makes
// both readers report failure the same way.
std::optional<Json> readLibrary(const std::string &text)
{
    Json out = Json::parse(text, nullptr, false);
    if (out.is_discarded())
        return std::nullopt;
    return out;
}

// The kind of every value in document order (integer, unsigned and real numbers told apart).
std::string kinds(const Json &value)
{
    // Each value adds one digit from its type, then its children in order. An integer read as
    // unsigned or real prints the same in dump() but changes this string.
    std::string out(1, char('0' + int(value.type())));
    if (value.is_structured())
        for (const Json &child : value)
            out += kinds(child);
    return out;
}

class JsonEventReaderTest : public ::testing::TestWithParam<std::string> {};

TEST_P(JsonEventReaderTest, AgreesWithTheJsonLibrary)
{
    const std::string &text = GetParam();
    const std::optional<Json> library = readLibrary(text);
    const std::optional<Json> fast = readFast(text);
    // Acceptance must match before any content is compared.
    ASSERT_EQ(fast.has_value(), library.has_value()) << text;
    if (library) {
        EXPECT_EQ(fast->dump(), library->dump()) << text;
        EXPECT_EQ(kinds(*fast), kinds(*library)) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, JsonEventReaderTest,
    ::testing::Values(
        // accepted
        R"({"a":1,"b":[true,false,null],"c":{"d":"e"},"f":[],"g":{}})", R"(  [ 1 , -2 , 3.5 , -0 , 0.0 , 1e3 , 2E-2 , -1.5e+2 ] )",
        R"([9223372036854775807,-9223372036854775808,9223372036854775808,18446744073709551615,18446744073709551616,-9223372036854775809])",
        R"(["plain","quote\"back\\slash\/","\b\f\n\r\t","\u00e9\u0000x","\ud83d\ude00","é漢字😀"])", "\xEF\xBB\xBF{\"bom\":1}",
        R"({"dup":1,"other":2,"dup":3})", R"("just text")", "42", "[[[[[]]]]]", R"([1e-400,4.9e-324,123456789012345678901234567890])",
        // refused
        "", " ", "{", "[1,]", "[1 2]", R"({"a" 1})", R"({"a":1,})", R"({1:2})", "[01]", "[1.]", "[.5]", "[1e]", "[-]", "[+1]",
        "tru", "nul", "[True]", R"(["unterminated)", "[\"tab\there\"]", R"(["\x"])", R"(["\u12"])", R"(["\ud800"])",
        R"(["\ud800\u0041"])", R"(["\udc00"])", "[\"\xC3\"]", "[\"\xC0\xAF\"]", "[\"\xED\xA0\x80\"]", "[\"\xF4\x90\x80\x80\"]",
        "[\"\xFF\"]", "[1e400]", "[-1e400]", "{} extra", "[1]]", "\xEF\xBB{}"));

TEST(JsonEventReaderDepth, DeepNestingIsReadWithoutExhaustingTheStack)
{
    // 200,000 nested arrays; the sink only tracks array depth.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    struct Counter final : JsonEventSink {
        int depth = 0, deepest = 0;
        void onNull() override {}
        void onBoolean(bool) override {}
        void onInteger(long long) override {}
        void onUnsigned(unsigned long long) override {}
        void onFloat(double) override {}
        void onString(std::string &) override {}
        void onStartObject() override {}
        void onKey(std::string &) override {}
        void onEndObject() override {}
        void onStartArray() override { deepest = std::max(deepest, ++depth); }
        void onEndArray() override { --depth; }
    } counter;
    // deepest must reach 200,000 and depth return to 0, so every start event had its matching end.
    readJsonEvents(deep.data(), deep.data() + deep.size(), counter);
    EXPECT_EQ(counter.deepest, 200000);
    EXPECT_EQ(counter.depth, 0);
    // Unclosed arrays must end in runtime_error at the end of input rather than a silent finish.
    const std::string unclosed(200000, '[');
    EXPECT_THROW(readJsonEvents(unclosed.data(), unclosed.data() + unclosed.size(), counter), std::runtime_error);
}

TEST(JsonDocumentSinkLeftOut, MembersOfTheNameAreLeftOutWithTheirWholeValues)
{
    // 'schema' appears as a top-level member, nested inside its own value, inside array elements,
    // and as a string value. Only members with that name go, each with its whole value, and the
    // string "schema" stays.
    const std::string text = R"({"a":1,"schema":{"x":[1,{"schema":2}],"y":{}},"t":[{"schema":[],"k":"v"},{"schema":null}],"z":"schema"})";
    const auto read = test::JsonDocumentSink::read(text.data(), text.data() + text.size(), "schema");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->dump(), R"({"a":1,"t":[{"k":"v"},{}],"z":"schema"})");
    // A syntax error inside a left-out value still fails the whole read, so skipping a value does
    // not skip its checks.
    const std::string broken = R"({"schema":{"x":[1,}})";
    EXPECT_FALSE(test::JsonDocumentSink::read(broken.data(), broken.data() + broken.size(), "schema").has_value());
}

// ---- the answer's row arrays ----

SyncResponse parse(const std::string &text) { return SyncResponse::parse(text.data(), text.data() + text.size()); }

// A one-table answer with every required key filled in, so only the three row arrays vary.
std::string answerWith(const std::string &newToClient, const std::string &newToServer = "[]", const std::string &deleted = "[]")
{
    return R"({"status":0,"tables":[{"status":0,"name":"T","sync_server_date":7,"sync_client_date":1,"new_to_client":)"
           + newToClient + R"(,"new_to_server":)" + newToServer + R"(,"deleted":)" + deleted
           + R"(,"warnings":null,"checksum":"c","duration_ms":1}],"duration_ms":4})";
}

TEST(SyncResponseRows, CellsAreTheValuesTheEngineBindsWithEachRowsOwnKeys)
{
    // Six elements: two objects with the same keys, one with repeated keys, a bare number, an
    // array, and an object whose uuid is itself an object.
    const SyncResponse r = parse(answerWith(
        R"([{"uuid":"a","n":5,"big":18446744073709551615,"neg":-3,"r":2.5,"b":true,"z":null,"o":{"x":[1,"é"]},"s":"\u00e9\ud83d\ude00"},)"
        R"({"uuid":"b","n":6,"big":1,"neg":-4,"r":0.0,"b":false,"z":null,"o":[],"s":""},)"
        R"({"n":7,"uuid":"c","n":8,"uuid":9},)"
        R"(5,[{"uuid":"d"}],)"
        R"({"uuid":{"nested":"text"}}])"));
    ASSERT_EQ(r.tables.size(), 1u);
    const SyncRowSet &rows = r.tables[0].newToClient;
    ASSERT_EQ(rows.size(), 6u);
    // Three shapes: the keys a and b share, the keys of c, and the last row's single key. The
    // number and the array get none.
    ASSERT_EQ(rows.shapes.size(), 3u);
    EXPECT_EQ(rows.shapes[0], (QStringList{"uuid", "n", "big", "neg", "r", "b", "z", "o", "s"}));

    const SyncRowSet::Row &a = rows.rows[0];
    EXPECT_EQ(a.shape, 0);
    EXPECT_EQ(a.uuid, QString("a"));
    // 18446744073709551615 binds as qint64 −1, the same 64 bits read as signed. true binds as 1,
    // null as monostate, the nested value as compact JSON text, and escapes are decoded.
    const SqlArgs expected{QString("a"), qint64(5),        qint64(-1), qint64(-3), 2.5, qint64(1), std::monostate{},
                           QString(R"({"x":[1,"é"]})"), QString::fromUtf8("é😀")};
    EXPECT_EQ(a.values, expected);
    EXPECT_EQ(rows.rows[1].shape, 0); // the same keys share the shape
    // b's empty array binds as the text [].
    EXPECT_EQ(rows.rows[1].values.at(7), SqlValue(QString("[]")));

    // A repeated key keeps its first place and its last value; a uuid that is not text is none.
    const SyncRowSet::Row &c = rows.rows[2];
    EXPECT_EQ(rows.shapes[std::size_t(c.shape)], (QStringList{"n", "uuid"}));
    // For keys n, uuid, n, uuid the shape is [n, uuid] and the values are the last ones, 8 and 9.
    // Because the final uuid is the number 9, the row has no uuid.
    EXPECT_EQ(c.values, (SqlArgs{qint64(8), qint64(9)}));
    EXPECT_FALSE(c.uuid.has_value());

    EXPECT_EQ(rows.rows[3].shape, -1); // not objects
    EXPECT_EQ(rows.rows[4].shape, -1);
    EXPECT_FALSE(rows.rows[5].uuid.has_value());
    // An object uuid is still bound, as its JSON text, even though the row has no uuid.
    EXPECT_EQ(rows.rows[5].values.at(0), SqlValue(QString(R"({"nested":"text"})")));
    EXPECT_EQ(r.tables[0].syncServerDate, 7);
    EXPECT_EQ(r.durationMs, 4);
}

TEST(SyncResponseRows, AcknowledgementsAndDeletionsAreRowSetsToo)
{
    const SyncResponse r = parse(answerWith("[]", R"([{"uuid":"a","sync_ver":3},{"sync_ver":4.0,"uuid":"b"}])", R"([{"uuid":"x"}])"));
    const SyncRowSet &acks = r.tables[0].newToServer;
    ASSERT_EQ(acks.size(), 2u);
    // The value keeps the kind it was sent as: 3 stays an integer and 4.0 stays real. Asking for a
    // key the row lacks gives nullptr.
    EXPECT_EQ(*acks.value(acks.rows[0], "sync_ver"), SqlValue(qint64(3)));
    EXPECT_EQ(*acks.value(acks.rows[1], "sync_ver"), SqlValue(4.0));
    EXPECT_EQ(acks.value(acks.rows[1], "name"), nullptr);
    EXPECT_EQ(r.tables[0].deleted.rows.at(0).uuid, QString("x"));

    // Returns the parse exception's message, or an empty string if parsing succeeds.
    const auto failure = [](const std::string &text) -> std::string {
        try {
            parse(text);
        } catch (const std::exception &e) {
            return e.what();
        }
        return {};
    };
    // Structural errors name the key at fault. The unclosed array on the last check falls through
    // to the reader's syntax error, which gives a byte offset.
    EXPECT_EQ(failure(answerWith("[]", "[1]")), R"(an element of "new_to_server" is not an object)");
    EXPECT_EQ(failure(answerWith("{}")), R"("new_to_client" is not an array)");
    EXPECT_EQ(failure(R"({"status":0,"tables":[{"status":0,"name":"T"}]})"), R"(missing required key "sync_server_date")");
    EXPECT_NE(failure(answerWith(R"([{"uuid":"a"])")).find("JSON syntax error at byte"), std::string::npos);
}

// ---- large answers read in pieces ----

using test::describeSyncResponse;

std::string readingOf(const std::string &text, int threads)
{
    try {
        // Threads are passed as the second option field. Both a result and an error become plain
        // text, so one-pass and split readings compare as strings.
        return describeSyncResponse(SyncResponse::parse(text.data(), text.data() + text.size(), {0, threads}));
    } catch (const std::exception &e) {
        return std::string("error: ") + e.what();
    }
}

// Rows of many kinds: changing shapes, repeated keys, texts holding the "},{" the pieces start
// after (plain and escaped), nested values holding it, and elements that are not objects.
std::string mixedRows(int count, int seed)
{
    std::string rows = "[";
    for (int i = 0; i < count; ++i) {
        if (i)
            rows += ',';
        // 7 and 9 share no factor, so every nine consecutive rows hit each kind once; with seed 0,
        // i = 0 to 8 gives kinds 0, 7, 5, 3, 1, 8, 6, 4, 2.
        const int kind = (i * 7 + seed) % 9;
        const std::string id = "\"u-" + std::to_string(i) + "\"";
        switch (kind) {
        case 0: rows += R"({"uuid":)" + id + R"(,"n":)" + std::to_string(i) + R"(,"name":"a},{b"})"; break;
        case 1: rows += R"({"name":"x\"},{\"y","uuid":)" + id + R"(,"r":)" + std::to_string(i) + ".5}"; break;
        case 2: rows += R"({"uuid":)" + id + R"(,"o":{"k":[{"a":1},{"b":2},{"c":[3,{"d":4}]}]}})"; break;
        // Both n and uuid repeat, and the last uuid is "again".
        case 3: rows += R"({"uuid":)" + id + R"(,"n":1,"n":2,"uuid":"again"})"; break;
        case 4: rows += std::to_string(i); break;
        case 5: rows += R"([{"uuid":"in-an-array"},{"x":1}])"; break;
        case 6: rows += R"({"uuid":)" + id + R"(,"é":"\u00e9\ud83d\ude00","z":null,"b":true})"; break;
        case 7: rows += R"({"uuid":)" + id + R"(,"n":)" + std::to_string(i) + R"(,"name":"a},{b"})"; break;
        // Kind 8: the uuid is an object and cannot be read as text.
        default: rows += R"({"uuid":{"not":"text"},"n":-1})"; break;
        }
    }
    return rows + "]";
}

std::string tableOf(const std::string &name, const std::string &newToClient, const std::string &newToServer)
{
    // The deleted and warnings arrays also hold '},{' inside their texts.
    return R"({"status":0,"name":")" + name + R"(","sync_server_date":9,"sync_client_date":1,"new_to_client":)" + newToClient
           + R"(,"new_to_server":)" + newToServer + R"(,"deleted":[{"uuid":"gone"},{"uuid":"gone},{too"}],"warnings":["w},{"],"checksum":"c","duration_ms":1})";
}

TEST(SyncResponsePieces, ReadingInPiecesGivesWhatOnePassGives)
{
    const std::string twoTables = R"({"status":0,"tables":[)" + tableOf("A", mixedRows(900, 0), [] {
                                      std::string acks = "[";
                                      for (int i = 0; i < 400; ++i)
                                          acks += (i ? "," : "") + std::string(R"({"uuid":"a},{)") + std::to_string(i) + R"(","sync_ver":)"
                                                  + std::to_string(i) + "}";
                                      return acks + "]";
                                  }()) + ","
                                  + tableOf("B", mixedRows(1200, 3), "[]") + R"(],"duration_ms":4})";
    std::string pretty = twoTables; // blanks around every comma: no "},{" anywhere but inside texts
    for (std::size_t at = 0; (at = pretty.find("},{", at)) != std::string::npos; at += 5)
        pretty.replace(at, 3, "}, {");
    const std::string uniform = R"({"status":0,"tables":[)"
                                + tableOf("C", [] {
                                      std::string rows = "[";
                                      for (int i = 0; i < 5000; ++i)
                                          rows += (i ? "," : "") + std::string(R"({"uuid":"g-)") + std::to_string(i)
                                                  + R"(","changed_at":)" + std::to_string(1700000000000LL + i) + "}";
                                      return rows + "]";
                                  }(),
                                          "[]")
                                + R"(],"duration_ms":4})";
    std::string broken = twoTables;
    // The control byte is inserted at two thirds of the length, so the one-pass reading and every
    // split reading must give the same error.
    broken.insert(broken.size() * 2 / 3, "\x01"); // a control character deep inside a row array
    // Cut at three quarters of the length, which leaves the answer unterminated.
    std::string cut = twoTables.substr(0, twoTables.size() * 3 / 4);

    const struct {
        const char *name;
        const std::string &text;
    } cases[] = {{"two tables", twoTables}, {"blanks", pretty}, {"uniform", uniform}, {"broken", broken}, {"cut", cut}};
    for (const auto &c : cases) {
        const std::string onePass = readingOf(c.text, 1);
        // Only the intact texts must read without error; the others only need every reading to
        // agree.
        if (c.text == twoTables || c.text == uniform) {
            ASSERT_EQ(onePass.rfind("error", 0), std::string::npos) << c.name << ": " << onePass.substr(0, 200);
        }
        // Each thread count, from 2 to 16, must reproduce the one-pass text exactly, errors
        // included.
        for (const int threads : {2, 3, 5, 8, 16})
            EXPECT_EQ(readingOf(c.text, threads), onePass) << c.name << " in " << threads << " pieces";
    }
    // The broken and cut texts must fail with the reader's syntax error, which names a byte
    // position.
    EXPECT_EQ(readingOf(broken, 1).rfind("error: JSON syntax error at byte", 0), 0u);
    EXPECT_EQ(readingOf(cut, 1).rfind("error: JSON syntax error at byte", 0), 0u);
}

} // namespace
} // namespace korvel
