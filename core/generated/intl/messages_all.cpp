/*
 * Matches locale names to the compiled-in English and Persian message tables and answers message
 * lookups for the process's current locale. Each name is tried as given, then in canonical form,
 * then as its bare language. initializeMessages registers the matched table in a
 * CompositeMessageLookup under both the matched and the canonical name. resolve reads from that
 * lookup and falls back to the English table whenever the locale, the key or the argument count
 * does not match. Until a supported locale is initialized, resolve gives English. A single
 * catalogue from MessageCatalogue::process backs the free functions.
 */
#include "generated/intl/messages_all.h"

#include <array>

namespace korvel::intl {

namespace {

bool isSeparator(QChar c) { return c == u'-' || c == u'_'; }

// The languages the catalogue ships. Their tables are compiled in, so "loading" one only means
// building its table on first use.
constexpr std::array<std::u16string_view, 2> kDeferredLibraries = {u"en", u"fa"};

bool isDeferredLibrary(const QString& name) {
  for (auto lib : kDeferredLibraries)
    if (QStringView(lib) == name) return true;
  return false;
}

}  // namespace

QString canonicalizedLocale(const QString& name) {
  // Names of four characters or fewer are returned as given. In a longer name the separator at
  // index 2 or 3 becomes '_', and a region under four characters is uppercased: "fa-ir" becomes
  // "fa_IR", while a four-letter part such as "Hant" keeps its case.
  if (name.size() <= 4) return name;
  qsizetype sep = -1;
  if (isSeparator(name[2]))
    sep = 2;
  else if (isSeparator(name[3]))
    sep = 3;
  if (sep < 0) return name;
  QString region = name.mid(sep + 1);
  if (region.size() < 4) region = region.toUpper();
  return name.left(sep) + u'_' + region;
}

QString shortLocale(const QString& name) {
  // Takes the part before a separator at index 2 or 3 and lowercases it, so "fa_IR" becomes "fa".
  // A bare two- or three-letter name is lowercased, and anything else is returned unchanged.
  for (qsizetype sep : {2, 3})
    if (name.size() > sep && isSeparator(name[sep])) return name.left(sep).toLower();
  if (name.size() == 2 || name.size() == 3) return name.toLower();
  return name;
}

std::optional<QString> verifiedLocale(const QString& name, const std::function<bool(const QString&)>& isKnown) {
  // The first candidate isKnown accepts wins, so the exact name beats its canonical form, and both
  // beat the bare language.
  for (const QString& candidate : {name, canonicalizedLocale(name), shortLocale(name)})
    if (isKnown(candidate)) return candidate;
  return std::nullopt;
}

const MessageLookup* CompositeMessageLookup::lookupFor(const QString& localeName) {
  // A one-entry cache keyed by the name asked for, not the resolved one. A cached null is returned
  // too, so a name that missed keeps missing until clearCacheIfFor drops it.
  if (_cachedName && *_cachedName == localeName) return _cachedTable;
  const QString resolved =
      verifiedLocale(localeName, [this](const QString& n) { return localeExists(n); }).value_or(localeName);
  auto it = _tables.find(resolved);
  _cachedTable = it == _tables.end() ? nullptr : it->second;
  _cachedName = localeName;
  return _cachedTable;
}

void CompositeMessageLookup::clearCacheIfFor(const QString& name) {
  if (_cachedName && *_cachedName == name) {
    _cachedName.reset();
    _cachedTable = nullptr;
  }
}

const MessageLookup* findExact(const QString& localeName) {
  // Only the exact codes match here; a regional name must first be reduced to its language by
  // verifiedLocale.
  if (localeName == u"en") return &messagesEn();
  if (localeName == u"fa") return &messagesFa();
  return nullptr;
}

bool messagesExistFor(const QString& localeName) {
  // Any exception while fetching a table counts as no messages for that name.
  try {
    return findExact(localeName) != nullptr;
  } catch (...) {
    return false;
  }
}

const MessageLookup* findGeneratedMessagesFor(const QString& localeName) {
  const auto actual = verifiedLocale(localeName, messagesExistFor);
  return actual ? findExact(*actual) : nullptr;
}

MessageCatalogue& MessageCatalogue::process() {
  // A function-local static is built on the first call, with thread-safe initialization guaranteed
  // by the language, and every free function below shares it.
  static MessageCatalogue catalogue;  // lives until the process ends
  return catalogue;
}

CompositeMessageLookup& MessageCatalogue::ensureLookup() {
  if (!_lookup) _lookup = std::make_unique<CompositeMessageLookup>();
  return *_lookup;
}

bool MessageCatalogue::initializeMessages(const QString& localeName) {
  // Only names that resolve to "en" or "fa" go on. For example, "fa_IR" matches neither as given
  // nor in canonical form, so its short form "fa" is the one registered.
  const auto availableLocale = verifiedLocale(localeName, isDeferredLibrary);
  if (!availableLocale) return false;
  // The matched language's loader has nothing to fetch: its table is compiled in.
  CompositeMessageLookup& lookup = ensureLookup();
  // A name that is already registered is skipped, so repeated loads add nothing. The cache is
  // cleared because an earlier lookup of this name may have cached a miss.
  if (!lookup.localeExists(*availableLocale)) {
    const QString canonical = canonicalizedLocale(*availableLocale);
    if (const MessageLookup* table = findGeneratedMessagesFor(canonical)) {
      lookup.addLocale(*availableLocale, table);
      lookup.addLocale(canonical, table);
      lookup.clearCacheIfFor(*availableLocale);
    }
  }
  return true;
}

QString MessageCatalogue::load(const QString& localeName) {
  const QString canonical = canonicalizedLocale(localeName);
  // The name becomes current even when nothing was registered; lookupFor then finds no table for
  // it, and resolve takes the default path.
  initializeMessages(canonical);  // a language the catalogue lacks registers nothing: texts stay English
  _currentLocaleName = canonical;
  return canonical;
}

QString MessageCatalogue::resolve(int key, std::span<const QString> args) {
  const auto defaultText = [&] {
    const Message* m = messagesEn().message(key);
    return m ? m->fill(args) : QString();
  };
  if (!_lookup) return defaultText();
  // With no locale loaded yet the name defaults to en_US, which reaches the en table through its
  // short form once en is registered.
  const QString name = _currentLocaleName.isNull() ? QStringLiteral("en_US") : _currentLocaleName;
  const MessageLookup* table = _lookup->lookupFor(name);
  if (!table) return defaultText();
  const Message* message = table->message(key);
  // A table message that does not fit the accessor's arguments falls back too, rather than
  // reading past them.
  if (!message || message->slotCount() != int(args.size())) return defaultText();
  return message->fill(args);
}

QString currentLocaleName() { return MessageCatalogue::process().currentLocaleName(); }

bool initializeMessages(const QString& localeName) { return MessageCatalogue::process().initializeMessages(localeName); }

QString resolveMessage(int key, std::span<const QString> args) { return MessageCatalogue::process().resolve(key, args); }

}  // namespace korvel::intl
