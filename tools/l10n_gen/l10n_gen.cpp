// Turns the message catalogue (core/generated/messages.json) into the accessor S and the two message
// tables. Runs at build time; refuses a catalogue whose languages disagree on a key's slots, so such
// a mistake stops the build instead of showing up as a wrong text.
//
// Usage: korvel_l10n_gen <messages.json> <output folder>
// Writes <out>/l10n.h, <out>/l10n.cpp, <out>/intl/messages_en.cpp, <out>/intl/messages_fa.cpp, each only
// when its content changed.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

const char* const kLanguages[] = {"en", "fa"};

const std::set<std::string> kReserved = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
    "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval", "constexpr",
    "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype", "default", "delete",
    "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
    "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
    "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register", "reinterpret_cast",
    "requires", "return", "short", "signed", "sizeof", "static", "static_assert", "static_cast", "struct",
    "switch", "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid", "typename",
    "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
    // Qt's keyword macros
    "signals", "slots", "emit", "foreach", "forever", "Q_SIGNALS", "Q_SLOTS", "Q_EMIT",
    // the accessor's own members
    "current", "load", "isLoaded", "localeNameOf"};

struct Arg {
  std::string name;
  char kind;  // i r t a
};

struct Piece {
  std::vector<std::u32string> pieces;
  std::vector<int> slots;
};

struct Entry {
  std::string key;
  std::string member;
  std::vector<Arg> args;
  std::map<std::string, Piece> texts;  // language → parsed text
  std::string english;                 // raw, for the header's comment
};

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

std::u32string decodeUtf8(const std::string& s, const std::string& where) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + size_t(extra) >= s.size()) fail(where + ": bad UTF-8");
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      if (i + size_t(k) >= s.size()) fail(where + ": bad UTF-8");
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
    }
    out.push_back(cp);
    i += size_t(extra) + 1;
  }
  return out;
}

// Splits a text into literal pieces and {n} slots.
Piece parseText(const std::u32string& text, bool isTemplate, const std::string& where) {
  Piece p;
  std::u32string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == U'{' && i + 2 < text.size() && text[i + 1] >= U'0' && text[i + 1] <= U'9' && text[i + 2] == U'}') {
      if (!isTemplate) fail(where + ": a fixed text holds a slot");
      p.pieces.push_back(cur);
      cur.clear();
      p.slots.push_back(int(text[i + 1] - U'0'));
      i += 2;
      continue;
    }
    cur.push_back(text[i]);
  }
  p.pieces.push_back(cur);
  return p;
}

bool isIdentifier(const std::string& s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

char kindOf(const std::string& type, const std::string& where) {
  if (type == "integer") return 'i';
  if (type == "real") return 'r';
  if (type == "text") return 't';
  if (type == "any") return 'a';
  fail(where + ": unknown argument type \"" + type + "\"");
}

std::string paramType(char kind) {
  switch (kind) {
    case 'i': return "qint64";
    case 'r': return "double";
    case 't': return "const QString&";
    default: return "const QVariant&";
  }
}

std::string hex4(unsigned v) {
  static const char* d = "0123456789ABCDEF";
  std::string s;
  for (int sh = 12; sh >= 0; sh -= 4) s += d[(v >> sh) & 0xF];
  return s;
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

bool isInvisible(char32_t cp) {
  return (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) ||
         cp == 0xFEFF || cp == 0x00A0 || cp == 0x00AD;
}

// A u"..." literal; invisible marks (the zero-width non-joiner above all) are written as escapes
// so that they can be seen in the generated source.
std::string cppLiteral(const std::u32string& s) {
  std::string out = "u\"";
  for (char32_t cp : s) {
    switch (cp) {
      case U'\\': out += "\\\\"; break;
      case U'"': out += "\\\""; break;
      case U'\n': out += "\\n"; break;
      case U'\r': out += "\\r"; break;
      case U'\t': out += "\\t"; break;
      default:
        if (cp < 0x20 || cp == 0x7F) {
          out += "\\x" + hex4(unsigned(cp)).substr(2) + "\"u\"";
        } else if (isInvisible(cp)) {
          out += "\\u" + hex4(unsigned(cp));
        } else if (cp > 0xFFFF) {
          std::ostringstream o;
          o << "\\U" << std::hex << std::uppercase;
          o.width(8);
          o.fill('0');
          o << unsigned(cp);
          out += o.str();
        } else {
          appendUtf8(out, cp);
        }
    }
  }
  return out + "\"";
}

// The English text on one line for a doc comment.
std::string commentText(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += "\\n";
    else if (c == '\\') out += "\\\\";
    else out += c;
  }
  if (out.size() > 100) {
    size_t cut = 97;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out = out.substr(0, cut) + "...";
  }
  return out;
}

std::vector<Entry> readCatalogue(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read " + path.string());
  json doc = json::parse(in);
  if (!doc.is_object()) fail(path.string() + ": the catalogue must be an object of keys");
  std::vector<Entry> entries;
  std::set<std::string> members;
  for (auto& [key, value] : doc.items()) {
    Entry e;
    e.key = key;
    if (!isIdentifier(key)) fail("key \"" + key + "\" is not usable as a member name");
    e.member = kReserved.count(key) ? key + "_" : key;
    if (!members.insert(e.member).second) fail("member " + e.member + " is used twice");
    if (value.contains("args")) {
      std::set<std::string> names;
      for (auto& a : value["args"]) {
        Arg arg{a.at("name").get<std::string>(), kindOf(a.at("type").get<std::string>(), key)};
        if (!isIdentifier(arg.name) || kReserved.count(arg.name) || !names.insert(arg.name).second)
          arg.name += std::to_string(e.args.size());
        e.args.push_back(arg);
      }
      if (e.args.empty() || e.args.size() > 10) fail(key + ": a template takes one to ten arguments");
    }
    for (const char* lang : kLanguages) {
      if (!value.contains(lang) || !value[lang].is_string()) fail(key + ": no \"" + lang + "\" text");
      const std::string where = key + " (" + lang + ")";
      const std::string raw = value[lang].get<std::string>();
      Piece p = parseText(decodeUtf8(raw, where), !e.args.empty(), where);
      // Each argument fills exactly one slot.
      std::vector<int> sorted = p.slots;
      std::sort(sorted.begin(), sorted.end());
      for (size_t i = 0; i < sorted.size(); ++i)
        if (sorted[i] != int(i)) fail(where + ": slots must be {0}..{n-1}, each once");
      if (sorted.size() != e.args.size()) fail(where + ": the text has " + std::to_string(sorted.size()) +
                                               " slots for " + std::to_string(e.args.size()) + " arguments");
      e.texts[lang] = std::move(p);
      if (std::string(lang) == "en") e.english = raw;
    }
    entries.push_back(std::move(e));
  }
  return entries;
}

void writeIfChanged(const fs::path& path, const std::string& content) {
  {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      std::ostringstream old;
      old << in.rdbuf();
      if (old.str() == content) return;
    }
  }
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) fail("cannot write " + path.string());
}

const char* const kBanner = "// Generated by tools/l10n_gen from core/generated/messages.json. Do not edit.\n";

std::string signature(const Entry& e, bool withClass) {
  std::string s = "QString ";
  if (withClass) s += "S::";
  s += e.member + "(";
  for (size_t i = 0; i < e.args.size(); ++i) {
    if (i) s += ", ";
    s += paramType(e.args[i].kind) + " " + e.args[i].name;
  }
  return s + ") const";
}

std::string header(const std::vector<Entry>& entries) {
  std::ostringstream o;
  o << kBanner << R"(#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

#include "generated/app_localization_delegate.h"

namespace korvel {

// The message catalogue: one member per key, answering in the language loaded last and falling back
// to English. Integer arguments are written in plain decimal, reals in their shortest form ("4.0"),
// texts unchanged; callers format amounts and dates themselves.
class S {
public:
  // The accessor of the last load. Before the first load its members answer the English texts.
  static const S& current();
  // Loads a language (completes within the call): the catalogue table, the current locale name and
  // QLocale's process-wide default. A language the catalogue lacks leaves every text English.
  static const S& load(const QLocale& locale);
  static const S& load(const QString& localeName);
  static bool isLoaded();
  // The catalogue's name of a locale: the language code, with "_" and the country when the
  // country is not the language's default one.
  static QString localeNameOf(const QLocale& locale);

)";
  for (const Entry& e : entries) {
    o << "  // " << commentText(e.english) << "\n";
    o << "  " << signature(e, false) << ";\n";
  }
  o << "};\n\n}  // namespace korvel\n";
  return o.str();
}

std::string accessorSource(const std::vector<Entry>& entries) {
  std::ostringstream o;
  o << kBanner << R"(#include "generated/l10n.h"

#include "generated/intl/messages_all.h"

#include <array>

namespace korvel {

)";
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    o << signature(e, true) << " {\n";
    if (e.args.empty()) {
      o << "  return intl::resolveMessage(" << i << ");\n";
    } else {
      o << "  const QString args[] = {";
      for (size_t a = 0; a < e.args.size(); ++a) o << (a ? ", " : "") << "intl::messageArgText(" << e.args[a].name << ")";
      o << "};\n  return intl::resolveMessage(" << i << ", args);\n";
    }
    o << "}\n\n";
  }
  o << "namespace intl {\n\nnamespace {\nconstexpr std::array<MessageKeyInfo, " << entries.size() << "> kKeys = {{\n";
  for (const Entry& e : entries) {
    std::string kinds;
    for (const Arg& a : e.args) kinds += a.kind;
    o << "    {\"" << e.key << "\", \"" << kinds << "\"},\n";
  }
  o << R"(}};
}  // namespace

std::span<const MessageKeyInfo> messageKeys() { return kKeys; }

int messageKeyIndex(std::string_view key) {
  for (size_t i = 0; i < kKeys.size(); ++i)
    if (kKeys[i].key == key) return int(i);
  return -1;
}

}  // namespace intl
}  // namespace korvel
)";
  return o.str();
}

std::string tableSource(const std::vector<Entry>& entries, const std::string& lang) {
  std::ostringstream pieces, slots, messages;
  int pieceCount = 0, slotCount = 0;
  for (const Entry& e : entries) {
    const Piece& p = e.texts.at(lang);
    messages << "    {" << pieceCount << ", " << slotCount << ", " << p.slots.size() << "},  // " << e.key << "\n";
    for (const auto& s : p.pieces) pieces << "    " << cppLiteral(s) << ",\n";
    for (int s : p.slots) slots << s << ", ";
    pieceCount += int(p.pieces.size());
    slotCount += int(p.slots.size());
  }
  const std::string fn = lang == "en" ? "messagesEn" : "messagesFa";
  std::ostringstream o;
  o << kBanner << R"(#include "generated/intl/messages_all.h"

#include <array>
#include <string_view>

namespace korvel::intl {

namespace {

using namespace std::string_view_literals;

constexpr std::array<std::u16string_view, )" << pieceCount << R"(> kPieces = {
)" << pieces.str() << R"(};

constexpr std::array<std::uint8_t, )" << std::max(slotCount, 1) << "> kSlots = {" << (slotCount ? slots.str() : "0")
    << R"(};

constexpr std::array<RawMessage, )" << entries.size() << R"(> kMessages = {{
)" << messages.str() << R"(}};

}  // namespace

const MessageLookup& )" << fn << R"(() {
  static const MessageLookup table = MessageLookup::fromRaw(QStringLiteral(")" << lang
    << R"("), RawMessageTable{kPieces, kSlots, kMessages});
  return table;
}

}  // namespace korvel::intl
)";
  return o.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: korvel_l10n_gen <messages.json> <output folder>\n";
    return 2;
  }
  try {
    const std::vector<Entry> entries = readCatalogue(argv[1]);
    const fs::path out = argv[2];
    writeIfChanged(out / "l10n.h", header(entries));
    writeIfChanged(out / "l10n.cpp", accessorSource(entries));
    for (const char* lang : kLanguages)
      writeIfChanged(out / "intl" / (std::string("messages_") + lang + ".cpp"), tableSource(entries, lang));
  } catch (const std::exception& e) {
    std::cerr << argv[1] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
