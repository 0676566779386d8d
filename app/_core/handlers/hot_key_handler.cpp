/*
 * Loads named keyboard shortcuts from a JSON table into a process-wide registry and answers
 * lookups by name. readHotKeyJson parses the file in its own order and turns each entry's "key"
 * and optional "modifier" strings into Qt values through the two static converters. Each converted
 * entry is stored under its JSON member name in _keys. hotKey and hotKeys then read that map.
 */
#include "_core/handlers/hot_key_handler.h"
#include "utils/module_folder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <nlohmann/json.hpp>

namespace korvel {

HotKeyHandler &HotKeyHandler::instance()
{
    // A function-local static, so every caller shares one handler and one _keys map.
    static HotKeyHandler handler;
    return handler;
}

QString HotKeyHandler::defaultTablePath()
{
    // The assets travel in the data folder.
    return moduleFolder() + QStringLiteral("/assets/json/hot_keys.json");
}

Result<Qt::Key> HotKeyHandler::_getKeyboardKeyFromString(const QString &name)
{
    // Upper-casing first makes both the named table and the letter and F-key rules
    // case-insensitive.
    const QString up = name.toUpper();
    static const QHash<QString, Qt::Key> named = {
        {QStringLiteral("ESCAPE"), Qt::Key_Escape},   {QStringLiteral("ENTER"), Qt::Key_Return},
        {QStringLiteral("TAB"), Qt::Key_Tab},         {QStringLiteral("SPACE"), Qt::Key_Space},
        {QStringLiteral("DELETE"), Qt::Key_Delete},   {QStringLiteral("ARROWUP"), Qt::Key_Up},
        {QStringLiteral("ARROWDOWN"), Qt::Key_Down},  {QStringLiteral("ARROWLEFT"), Qt::Key_Left},
        {QStringLiteral("ARROWRIGHT"), Qt::Key_Right}};
    if (named.contains(up))
        return named.value(up);
    // A single letter maps by offset from Key_A, e.g. "c" becomes "C" and then Key_A + 2, which is
    // Key_C.
    if (up.size() == 1 && up[0] >= QLatin1Char('A') && up[0] <= QLatin1Char('Z'))
        return Qt::Key(Qt::Key_A + (up[0].unicode() - 'A'));
    if (up.startsWith(QLatin1Char('F'))) {
        bool ok = false;
        const int n = up.mid(1).toInt(&ok);
        // The round-trip check rejects spellings that toInt would still accept: "F01" parses to 1,
        // but "1" differs from "01", so it fails. "F13" fails the range.
        if (ok && n >= 1 && n <= 12 && up.mid(1) == QString::number(n))
            return Qt::Key(Qt::Key_F1 + (n - 1));
    }
    return FailureModel(QStringLiteral("Cannot read hotkey json: ") + name);
}

Result<Qt::KeyboardModifier> HotKeyHandler::_getKeyModifierFromString(const QString &name)
{
    const QString low = name.toLower();
    if (low == QLatin1String("control"))
        return Qt::ControlModifier;
    if (low == QLatin1String("alt"))
        return Qt::AltModifier;
    if (low == QLatin1String("shift"))
        return Qt::ShiftModifier;
    return FailureModel(QStringLiteral("Can not read hotkey json"));
}

void HotKeyHandler::readHotKeyJson(const QString &path)
{
    // An empty argument falls back to the shipped asset. A file that cannot be opened leaves _keys
    // as it was.
    QFile file(path.isEmpty() ? defaultTablePath() : path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray text = file.readAll();
    // Parsing runs with exceptions off, so bad JSON comes back as a discarded value instead of
    // throwing. ordered_json keeps the file's member order, which decides which entries are loaded
    // before a failing one.
    const auto table = nlohmann::ordered_json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    if (table.is_discarded() || !table.is_object())
        return;
    for (auto it = table.begin(); it != table.end(); ++it) {
        const auto &entry = it.value();
        // A return rather than a continue: the first malformed entry ends the whole load, and
        // later entries are never read.
        if (!entry.is_object() || !entry.contains("key") || !entry["key"].is_string())
            return;
        const Result<Qt::Key> key = _getKeyboardKeyFromString(QString::fromStdString(entry["key"].get<std::string>()));
        if (key.isFailure())
            return;
        HotKey hotKey;
        // A fresh identifier on every load, so reading the same table twice gives the same names
        // different identifiers.
        hotKey.identifier = QUuid::createUuid();
        hotKey.key = key.value();
        // A missing or null "modifier" leaves the optional empty, and toKeySequence then builds a
        // key-only sequence.
        if (entry.contains("modifier") && !entry["modifier"].is_null()) {
            if (!entry["modifier"].is_string())
                return;
            const Result<Qt::KeyboardModifier> modifier =
                _getKeyModifierFromString(QString::fromStdString(entry["modifier"].get<std::string>()));
            if (modifier.isFailure())
                return;
            hotKey.modifier = modifier.value();
        }
        // insert replaces an entry with the same name. Names missing from a re-read table keep
        // their earlier values.
        _keys.insert(QString::fromStdString(it.key()), hotKey);
    }
}

std::optional<HotKey> HotKeyHandler::hotKey(const QString &name) const
{
    // An unknown name gives nullopt rather than a default HotKey.
    const auto it = _keys.constFind(name);
    if (it == _keys.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace korvel
