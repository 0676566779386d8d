#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace korvel::intl {

// One catalogue message, kept as its literal pieces with the argument slots between them, so that
// filling it parses nothing and an argument that itself reads "{1}" or "%1" goes in literally.
// A fixed text is a single piece without slots.
class Message {
public:
  Message(std::vector<QString> pieces, std::vector<int> slotOrder);

  bool isTemplate() const { return !_slots.empty(); }
  int slotCount() const { return int(_slots.size()); }
  // Argument positions in the order the slots appear in the text.
  const std::vector<int>& slotOrder() const { return _slots; }
  const std::vector<QString>& pieces() const { return _pieces; }

  // The text with slot i replaced by args[slot(i)]; args must hold every position a slot names.
  QString fill(std::span<const QString> args) const;

private:
  std::vector<QString> _pieces;  // slotCount + 1 pieces
  std::vector<int> _slots;
};

// The compact form the generated tables are written in: every piece of every message in one array,
// each message naming where its pieces and slots start. A firstPiece below zero means "no message".
struct RawMessage {
  std::int32_t firstPiece;
  std::int32_t firstSlot;
  std::int32_t slotCount;
};

struct RawMessageTable {
  std::span<const std::u16string_view> pieces;
  std::span<const std::uint8_t> slotArgs;
  std::span<const RawMessage> messages;  // indexed by message key
};

// The message table of one language: key index → message (or none).
class MessageLookup {
public:
  MessageLookup(QString localeName, std::vector<std::optional<Message>> messages);
  // Builds a table over the literal data of a generated table; the texts are not copied.
  static MessageLookup fromRaw(QString localeName, const RawMessageTable& raw);

  const QString& localeName() const { return _localeName; }
  const Message* message(int key) const;
  int size() const { return int(_messages.size()); }

private:
  QString _localeName;
  std::vector<std::optional<Message>> _messages;
};

// How the accessor writes its arguments into a text: integers in plain ASCII decimal, reals in their
// shortest round-trip form with ".0" for whole numbers, texts unchanged, anything else by its text form.
QString messageArgText(qint64 value);
QString messageArgText(double value);
QString messageArgText(const QString& value);
QString messageArgText(const QVariant& value);

}  // namespace korvel::intl
