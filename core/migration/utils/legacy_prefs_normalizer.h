#pragma once
// The older app's settings file, in either of its forms (the platform's shared-preferences XML or
// a Java serialization stream of the settings map), turned into one small XML file that keeps only
// the twelve settings the migration takes over.
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include "migration/utils/java_serialization_reader.h"

namespace korvel {

// The kept keys, in the order of the filter set.
const QStringList &legacyPrefsKeptKeys();

// Reads the file (at most LegacyMigrationFiles::maxPreferencesBytes), parses it in the form its
// first two bytes announce and writes the filtered file "legacy_prefs_filtered.xml" into the
// migration's private folder, returning its path. Throws LegacyFormatException on a malformed or
// oversized file, std::runtime_error when a file cannot be read or written.
QCoro::Task<QString> normalizeLegacyPrefsFile(QString path);

// The shared-preferences XML form: the children of the top-level "map" element by their "name",
// each with its "value" attribute or else its inner text. No "map": an empty map. Throws
// LegacyFormatException when the bytes are not well-formed XML.
// hasMap, when given, tells whether a top-level "map" element was there.
LegacyPrefsMap _parsePrefsXml(const QByteArray &bytes, bool *hasMap = nullptr);

// The filtered file's text: the kept keys that are not sets, in map order, escaped.
QString _toPrefsXml(const LegacyPrefsMap &map);

// "&", "<", ">", '"' and "'" as entities.
QString escapeLegacyPrefsXml(const QString &text);

} // namespace korvel
