/*
 * Builds the message table of one language from the generated compact arrays and fills messages
 * with argument text. fromRaw turns each RawMessage into a Message of literal pieces and slot
 * positions, or into an empty entry. message() finds a message by key index, and fill joins its
 * pieces with the arguments. The messageArgText overloads give numbers, booleans and variants the
 * catalogue's fixed text forms.
 */
#include "generated/intl/message_lookup.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace korvel::intl {

Message::Message(std::vector<QString> pieces, std::vector<int> slotOrder)
    : _pieces(std::move(pieces)), _slots(std::move(slotOrder)) {
  // n slots need n + 1 pieces: the text before the first slot, the text between each pair of
  // slots, and the text after the last one.
  Q_ASSERT(_pieces.size() == _slots.size() + 1);
}

QString Message::fill(std::span<const QString> args) const {
  // A fixed text is returned as its one piece and args is never read, so an empty span is fine
  // here.
  if (_slots.empty()) return _pieces.front();
  // Summing the piece and argument lengths first lets one reserve cover the whole result. For
  // example, pieces "Total: " and " items" with slot 0 and args {"12"} give a length of 7 + 6 + 2
  // = 15, and the text "Total: 12 items".
  qsizetype length = 0;
  for (const QString& p : _pieces) length += p.size();
  for (int slot : _slots) length += args[size_t(slot)].size();
  QString out;
  out.reserve(length);
  out += _pieces[0];
  for (size_t i = 0; i < _slots.size(); ++i) {
    out += args[size_t(_slots[i])];
    out += _pieces[i + 1];
  }
  return out;
}

MessageLookup::MessageLookup(QString localeName, std::vector<std::optional<Message>> messages)
    : _localeName(std::move(localeName)), _messages(std::move(messages)) {}

MessageLookup MessageLookup::fromRaw(QString localeName, const RawMessageTable& raw) {
  std::vector<std::optional<Message>> messages;
  messages.reserve(raw.messages.size());
  for (const RawMessage& m : raw.messages) {
    // A negative firstPiece keeps the key's place with an empty entry, so every later key stays at
    // its index.
    if (m.firstPiece < 0) {
      messages.emplace_back();
      continue;
    }
    std::vector<QString> pieces;
    pieces.reserve(size_t(m.slotCount) + 1);
    // The pieces are read from the shared array starting at firstPiece, slotCount + 1 of them in a
    // row. The argument positions are read the same way, starting at firstSlot.
    for (int i = 0; i <= m.slotCount; ++i) {
      const std::u16string_view p = raw.pieces[size_t(m.firstPiece + i)];
      // The generated literals live as long as the process, so the strings may point into them.
      pieces.push_back(QString::fromRawData(reinterpret_cast<const QChar*>(p.data()), qsizetype(p.size())));
    }
    std::vector<int> slotOrder;
    for (int i = 0; i < m.slotCount; ++i) slotOrder.push_back(raw.slotArgs[size_t(m.firstSlot + i)]);
    messages.emplace_back(Message(std::move(pieces), std::move(slotOrder)));
  }
  return MessageLookup(std::move(localeName), std::move(messages));
}

const Message* MessageLookup::message(int key) const {
  // A negative key, a key past the end, or a key with no message gives null, and the caller falls
  // back.
  if (key < 0 || size_t(key) >= _messages.size() || !_messages[size_t(key)]) return nullptr;
  return &*_messages[size_t(key)];
}

QString messageArgText(qint64 value) { return QString::number(value); }

// Shortest digits that read back to the same double, laid out the way the message catalogue has
// always printed reals: plain decimal for exponents from -7 to 20, scientific beyond, and ".0" on
// whole numbers so a rate of 4 reads "4.0".
QString messageArgText(double value) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
  if (value == 0) return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

  char buf[64];
  // The scientific form gives the shortest round-trip digits together with a decimal exponent.
  // Stripping the sign and the point leaves the bare digit string.
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  const std::string sci(buf, res.ptr);  // e.g. "-1.2345e+02"
  const size_t ePos = sci.find('e');
  const bool negative = sci[0] == '-';
  std::string digits;
  for (size_t i = negative ? 1 : 0; i < ePos; ++i)
    if (sci[i] != '.') digits += sci[i];
  const int exponent = std::atoi(sci.c_str() + ePos + 1);
  const int k = int(digits.size());
  // For 1234.5 the text is "1.2345e+03", so digits is "12345", k = 5, exponent 3 and n = 4, and
  // the second branch gives "1234.5". For 4, digits is "4" and n = 1 ≥ k, so the first branch
  // gives "4.0".
  const int n = exponent + 1;  // position of the decimal point relative to the digits

  std::string out = negative ? "-" : "";
  if (k <= n && n <= 21) {
    out += digits + std::string(size_t(n - k), '0') + ".0";
  } else if (0 < n && n <= 21) {
    out += digits.substr(0, size_t(n)) + "." + digits.substr(size_t(n));
  } else if (-6 < n && n <= 0) {
    out += "0." + std::string(size_t(-n), '0') + digits;
  } else {
    // Otherwise the result is one leading digit, the rest after a point, and an unpadded signed
    // exponent. For 1.5e-7, digits is "15" and n = -6, so it reads "1.5e-7".
    out += digits.substr(0, 1);
    if (k > 1) out += "." + digits.substr(1);
    out += "e";
    out += (n - 1) < 0 ? "-" : "+";
    out += std::to_string(std::abs(n - 1));
  }
  return QString::fromLatin1(out.c_str());
}

QString messageArgText(const QString& value) { return value; }

// Signed integer types go through the qint64 overload. Unsigned ones print from their unsigned
// value, so a value above the qint64 range is not shown as negative. Any other type uses
// QVariant's own text conversion.
QString messageArgText(const QVariant& value) {
  switch (value.metaType().id()) {
    case QMetaType::Double:
      return messageArgText(value.toDouble());
    case QMetaType::Float:
      return messageArgText(double(value.toFloat()));
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
      return messageArgText(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
      return QString::number(value.toULongLong());
    case QMetaType::Bool:
      return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
      return value.toString();
  }
}

}  // namespace korvel::intl
