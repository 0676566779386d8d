/*
 * Tests HotKeyHandler's loading of a JSON table of named hot keys. Key and modifier names match in
 * any case, and a null modifier means none. A bad member stops the loading at that member but
 * keeps the ones read before it, while an array or malformed JSON yields nothing. The shipped
 * table must bind each screen action the tests list.
 */
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "_core/handlers/hot_key_handler.h"

using namespace korvel;

namespace {

// Writes the JSON to a temporary file and loads it. The handler is returned after the read, so the
// temporary directory may be removed once this returns.
HotKeyHandler load(const QByteArray &json)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("hot_keys.json"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(json);
    f.close();
    HotKeyHandler handler;
    handler.readHotKeyJson(f.fileName());
    return handler;
}

TEST(HotKeyHandlerTest, KeyAndModifierNamesIgnoreCase)
{
    // "f5", "F5", "ARROWUP" and "SHIFT" are accepted in these cases, and a modifier given as null
    // behaves like an absent one.
    const HotKeyHandler h = load(R"({"a": {"key": "f5"}, "b": {"key": "F5", "modifier": "Control"},
                                   "c": {"key": "ARROWUP", "modifier": null}, "d": {"key": "Enter", "modifier": "SHIFT"}})");
    ASSERT_EQ(h.hotKeys().size(), 4);
    EXPECT_EQ(h.hotKey("a")->key, Qt::Key_F5);
    EXPECT_EQ(h.hotKey("a")->modifier, std::nullopt);
    EXPECT_EQ(h.hotKey("b")->key, Qt::Key_F5);
    EXPECT_EQ(h.hotKey("b")->modifier, Qt::ControlModifier);
    EXPECT_EQ(h.hotKey("b")->toKeySequence(), QKeySequence(Qt::CTRL | Qt::Key_F5));
    EXPECT_EQ(h.hotKey("c")->key, Qt::Key_Up);
    EXPECT_EQ(h.hotKey("c")->modifier, std::nullopt);
    EXPECT_EQ(h.hotKey("d")->modifier, Qt::ShiftModifier);
    // The same key with different modifiers still gets different identifiers.
    EXPECT_NE(h.hotKey("a")->identifier, h.hotKey("b")->identifier);
    EXPECT_EQ(h.hotKey("missing"), std::nullopt);
}

TEST(HotKeyHandlerTest, ABadMemberStopsTheLoadingThereKeepingEarlierOnes)
{
    // Each case pairs a table with the names expected to survive. Modifier "ctrl", key "UP", key
    // "F13", a non-object member and a member without a key each end the loading there.
    const std::vector<std::pair<QByteArray, QStringList>> cases = {
        {R"({"a": {"key": "q"}, "b": {"key": "q", "modifier": "ctrl"}, "c": {"key": "w"}})", {"a"}},
        {R"({"a": {"key": "q"}, "b": {"key": "UP"}, "c": {"key": "w"}})", {"a"}},
        {R"({"a": {"key": "F13"}})", {}},
        {R"({"a": {"key": "z"}, "b": "not an object"})", {"a"}},
        {R"({"a": {"modifier": "alt"}})", {}},
        {R"([1, 2])", {}},
        {R"({"a": {"key": "q"})", {}}, // malformed JSON
    };
    for (const auto &[json, names] : cases) {
        const HotKeyHandler h = load(json);
        QStringList got = h.hotKeys().keys();
        got.sort();
        EXPECT_EQ(got, names) << json.constData();
    }
    // The static parsers report their failures with these messages.
    EXPECT_EQ(HotKeyHandler::_getKeyboardKeyFromString("Up").failure().message(), "Cannot read hotkey json: Up");
    EXPECT_EQ(HotKeyHandler::_getKeyModifierFromString("ctrl").failure().message(), "Can not read hotkey json");
}

TEST(HotKeyHandlerTest, ShippedTableBindsEveryScreenAction)
{
    HotKeyHandler h;
    h.readHotKeyJson(QStringLiteral(KORVEL_SOURCE_DIR "/assets/json/hot_keys.json"));
    for (const char *name : {"escape", "cheque_new", "save_cheques", "cheque_group_new", "save_cheque_group",
                             "factor_new", "save_factor_group", "factor_group_new"})
        EXPECT_TRUE(h.hotKey(name).has_value()) << name;
}

} // namespace
