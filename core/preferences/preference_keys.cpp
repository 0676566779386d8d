/*
 * Expands both X-macro key tables into one list of texts, declared keys before computed ones, with
 * each entry's type, name and default dropped.
 */
#include "preferences/preference_keys.h"

namespace korvel::preference_keys {

QStringList allKeyTexts()
{
    QStringList texts;
// Each row's text becomes a QStringLiteral appended in table order; the macro is undefined right
// after use so the next table can reuse the pattern.
#define KORVEL_PREFERENCE_KEY_TEXT(Type, name, text, def) texts << QStringLiteral(text);
    KORVEL_PREFERENCE_KEYS(KORVEL_PREFERENCE_KEY_TEXT)
#undef KORVEL_PREFERENCE_KEY_TEXT
#define KORVEL_PREFERENCE_COMPUTED_KEY_TEXT(name, text) texts << QStringLiteral(text);
    KORVEL_PREFERENCE_COMPUTED_KEYS(KORVEL_PREFERENCE_COMPUTED_KEY_TEXT)
#undef KORVEL_PREFERENCE_COMPUTED_KEY_TEXT
    return texts;
}

} // namespace korvel::preference_keys
