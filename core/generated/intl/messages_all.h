#pragma once

#include "generated/intl/message_lookup.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace korvel::intl {

// ---- The two generated tables and the key list (written by the catalogue generator) ----

// Built on first use and kept until the process ends.
const MessageLookup& messagesEn();
const MessageLookup& messagesFa();

// Every catalogue key in its stored order, with the kinds of its arguments in slot order
// ('i' integer, 'r' real, 't' text, 'a' any value; empty for a fixed text).
struct MessageKeyInfo {
  std::string_view key;
  std::string_view argKinds;
};
std::span<const MessageKeyInfo> messageKeys();
// Index of a key in messageKeys(), or -1.
int messageKeyIndex(std::string_view key);

// ---- Locale names ----

// "fa-ir" → "fa_IR"; names of at most four characters, and names without a separator in the
// third or fourth position, stay as they are.
QString canonicalizedLocale(const QString& name);
// The letters before a separator in the third or fourth position, lower-cased; a two- or
// three-letter name lower-cased; anything else unchanged.
QString shortLocale(const QString& name);
// The first of name, its canonical form and its language part that isKnown accepts.
std::optional<QString> verifiedLocale(const QString& name, const std::function<bool(const QString&)>& isKnown);

// ---- The registry of loaded tables, with the one-entry cache of the last lookup ----

class CompositeMessageLookup {
public:
  bool localeExists(const QString& name) const { return _tables.contains(name); }
  void addLocale(const QString& name, const MessageLookup* table) { _tables[name] = table; }
  // The table for a locale name, resolved against the registered names; remembers the last answer
  // so that the name is resolved again only when it changes.
  const MessageLookup* lookupFor(const QString& localeName);
  void clearCacheIfFor(const QString& name);
  const std::optional<QString>& cachedName() const { return _cachedName; }

private:
  std::map<QString, const MessageLookup*> _tables;
  std::optional<QString> _cachedName;
  const MessageLookup* _cachedTable = nullptr;
};

// ---- Loading ----

// "en" → the English table, "fa" → the Persian one, anything else none.
const MessageLookup* findExact(const QString& localeName);
// True when findExact gives a table for the name.
bool messagesExistFor(const QString& localeName);
// findExact of the first known form of the name, or none.
const MessageLookup* findGeneratedMessagesFor(const QString& localeName);

// The catalogue's language state: the current locale name and the registry of loaded tables. The
// application has one, process(); tests make their own to start from nothing.
class MessageCatalogue {
public:
  static MessageCatalogue& process();

  // The locale name the last load set; null before the first load.
  const QString& currentLocaleName() const { return _currentLocaleName; }
  void setCurrentLocaleName(const QString& name) { _currentLocaleName = name; }
  // The registry, or nullptr until the first registration created it.
  CompositeMessageLookup* lookup() { return _lookup.get(); }
  CompositeMessageLookup& ensureLookup();

  // Registers the table of the named language; false (and nothing changes) for a language the
  // catalogue does not have. Completes within the call.
  bool initializeMessages(const QString& localeName);
  // Loads a locale name: canonicalises it, registers its language and makes it current.
  // Answers the canonical name.
  QString load(const QString& localeName);

  // The text of a key in the current language, arguments already written as text; the English text
  // when no language is loaded, the current language has no table or its table lacks the key.
  QString resolve(int key, std::span<const QString> args = {});

private:
  QString _currentLocaleName;
  std::unique_ptr<CompositeMessageLookup> _lookup;
};

// The process catalogue's state, for code that needs no more than this.
QString currentLocaleName();
bool initializeMessages(const QString& localeName);
QString resolveMessage(int key, std::span<const QString> args = {});

}  // namespace korvel::intl
