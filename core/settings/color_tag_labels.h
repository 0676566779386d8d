#pragma once
// The user's own text for each colour tag ("Customers", "Overdue", ...). The labels belong to the
// installation, not to a workspace: they live in the raw preferences (never prefixed "dev_"),
// each under its tag's hex colour text, "#F04438" and so on. `none` has no label.
#include <QColor>
#include <QList>
#include <QString>

#include "model/color_tag_type.h"

namespace korvel {

class SharedPreferencesStore;

class ColorTagLabels {
public:
    // Every tag in the order the pickers offer them, `none` first.
    static QList<ColorTagType> allTags();

    // The preference key of a tag's label: its hex colour text; empty for `none`.
    static QString keyOf(ColorTagType tag);

    // The stored label; empty when none was given, for `none`, or when the entry is unreadable.
    static QString label(ColorTagType tag);
    static QString label(ColorTagType tag, const SharedPreferencesStore &store);

    // Stores the label at once (the empty text is stored too: the key stays). False for `none`
    // or when the file could not be written.
    static bool setLabel(ColorTagType tag, const QString &text);
    static bool setLabel(ColorTagType tag, const QString &text, SharedPreferencesStore &store);

    // Stores the label `delayMs` after the last call for the same tag; each tag waits on its
    // own, process-wide, so a write still happens after the screen that asked for it closed.
    static void setLabelDebounced(ColorTagType tag, const QString &text, int delayMs = 700);
    // Writes every waiting label now (at shutdown, before a settings reset).
    static void flushPending();
    // Whether a label of that tag is waiting.
    static bool isPending(ColorTagType tag);

    // Drops every label (the settings reset); waiting labels are dropped first.
    static void removeAll();
    static void removeAll(SharedPreferencesStore &store);
};

// Reads a stored colour text without ever failing: "#" signs and surrounding blanks are dropped,
// six digits get full opacity, the rest is read as ARGB ("#F00" is not expanded and so has alpha
// 0); anything that is not hexadecimal, or empty, is fully transparent.
QColor colorFromStoredText(const QString &text);

} // namespace korvel
