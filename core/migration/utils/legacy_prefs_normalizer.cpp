/*
 * Converts the older app's settings into a small filtered XML file. The first two bytes choose
 * between the Java stream reader and an XML reader that collects the children of the top-level
 * map. _toPrefsXml then writes only the kept keys, as string elements. The result always goes to
 * the same fixed name in the private work folder, replacing any earlier one.
 */
#include "migration/utils/legacy_prefs_normalizer.h"

#include <QXmlStreamReader>

#include "migration/utils/legacy_migration_files.h"

namespace korvel {

const QStringList &legacyPrefsKeptKeys()
{
    static const QStringList keys = {
        QStringLiteral("APP_PIN"),          QStringLiteral("TOTAL_CALCULATE_STAT"),
        QStringLiteral("SETTLEMENT_DURATION"), QStringLiteral("SETTLEMENT_TYPE"),
        QStringLiteral("CASH_TYPE_INDEX"),  QStringLiteral("INTEREST_PERCENT"),
        QStringLiteral("RAS_ROUND_TYPE"),   QStringLiteral("ARE_MONTHS_30_DAYS"),
        QStringLiteral("INSERT_SIGN_PLACE_IN_PDF"), QStringLiteral("AUTO_SHOW_CALCULATOR_AND_DATE_PICKER"),
        QStringLiteral("APP_VERSION"),      QStringLiteral("DARK_THEME"),
    };
    return keys;
}

QString escapeLegacyPrefsXml(const QString &text)
{
    QString out = text;
    // "&" is replaced first so the entities added below are not escaped again: "<" becomes "&lt;",
    // not "&amp;lt;".
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    out.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    out.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    return out;
}

LegacyPrefsMap _parsePrefsXml(const QByteArray &bytes, bool *hasMap)
{
    // Decoded first, so malformed sequences become replacement characters instead of errors.
    QXmlStreamReader xml(QString::fromUtf8(bytes));
    LegacyPrefsMap map;
    int depth = 0;
    bool inMap = false;
    bool mapDone = false;
    // The entry being read: its name, whether it had a value attribute, its collected text.
    QString name;
    bool hasName = false, hasValueAttr = false;
    QString value;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            // Depth is counted for every element, so only the document's root, when it is named
            // map, opens the map, and only its direct children become entries.
            if (depth == 1 && !mapDone && xml.name() == QLatin1String("map")) {
                inMap = true;
            } else if (inMap && depth == 2) {
                const auto attrs = xml.attributes();
                hasName = attrs.hasAttribute(QStringLiteral("name"));
                name = attrs.value(QStringLiteral("name")).toString();
                hasValueAttr = attrs.hasAttribute(QStringLiteral("value"));
                // A value attribute takes precedence; otherwise the text inside the element is
                // gathered below.
                value = hasValueAttr ? attrs.value(QStringLiteral("value")).toString() : QString();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // An entry without a name attribute is dropped; a repeated name replaces the earlier
            // value in place.
            if (inMap && depth == 2 && hasName)
                map.set(name, LegacyPrefValue::ofText(value));
            if (inMap && depth == 1) {
                inMap = false;
                mapDone = true;
            }
            --depth;
        } else if (token == QXmlStreamReader::Characters && inMap && depth >= 2 && hasName && !hasValueAttr) {
            if (value.size() < 65536)
                value += xml.text();
        }
    }
    if (xml.hasError())
        throw LegacyFormatException(QStringLiteral("Malformed settings XML: ") + xml.errorString());
    if (hasMap)
        *hasMap = mapDone;
    return map;
}

QString _toPrefsXml(const LegacyPrefsMap &map)
{
    QString out = QStringLiteral("<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n<map>\n");
    const QStringList &kept = legacyPrefsKeptKeys();
    for (const auto &[key, value] : map.entries()) {
        // Every kept value becomes a string element whatever its original type, so <int
        // name="SETTLEMENT_DURATION" value="30"/> comes out as <string
        // name="SETTLEMENT_DURATION">30</string>.
        if (!kept.contains(key) || value.isSet())
            continue;
        out += QStringLiteral("    <string name=\"") + escapeLegacyPrefsXml(key) + QStringLiteral("\">") +
               escapeLegacyPrefsXml(value.textForm()) + QStringLiteral("</string>\n");
    }
    out += QStringLiteral("</map>\n");
    return out;
}

QCoro::Task<QString> normalizeLegacyPrefsFile(QString path)
{
    const QByteArray bytes = LegacyMigrationFiles::readBounded(path, LegacyMigrationFiles::maxPreferencesBytes);
    // 0xAC 0xED opens a Java serialization stream; anything shorter than two bytes, or starting
    // otherwise, is parsed as XML.
    const bool serialized = bytes.size() >= 2 && quint8(bytes[0]) == 0xAC && quint8(bytes[1]) == 0xED;
    const LegacyPrefsMap map = serialized ? parseJavaSerializedHashMap(bytes) : _parsePrefsXml(bytes);
    co_return LegacyMigrationFiles::write(LegacyMigrationFiles::filteredPrefsName, _toPrefsXml(map).toUtf8());
}

} // namespace korvel
