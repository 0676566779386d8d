/*
 * Reads and writes per-tag label text in the preference store under each tag's colour key, and
 * delays writes per tag with single-shot timers held in a process-wide map. setLabelDebounced
 * stores the latest text and restarts that tag's timer; the timer's timeout, flushPending and
 * removeAll all act on the same map entry.
 */
#include "settings/color_tag_labels.h"

#include <QTimer>
#include <map>

#include "global/korvel_global.h"
#include "preferences/shared_preferences_store.h"

namespace korvel {

namespace {

struct PendingLabel {
    QTimer *timer = nullptr;
    QString text;
};

// One timer per tag for the whole process; the timers have no parent so that they outlive any
// screen, and they are made on first use on the event loop thread.
std::map<ColorTagType, PendingLabel> &pending()
{
    static std::map<ColorTagType, PendingLabel> map;
    return map;
}

void writePending(ColorTagType tag)
{
    // Stopping first means a flush does not leave the timer running to write the same text again
    // later.
    auto &p = pending()[tag];
    if (p.timer)
        p.timer->stop();
    ColorTagLabels::setLabel(tag, p.text);
}

} // namespace

QList<ColorTagType> ColorTagLabels::allTags()
{
    return {ColorTagType::none,  ColorTagType::red,  ColorTagType::orange, ColorTagType::yellow,
            ColorTagType::green, ColorTagType::blue, ColorTagType::purple, ColorTagType::pink};
}

QString ColorTagLabels::keyOf(ColorTagType tag)
{
    // colorTagHexColor has no value for `none`, which becomes the empty key every other method
    // treats as no label.
    return colorTagHexColor(tag).value_or(QString());
}

QString ColorTagLabels::label(ColorTagType tag)
{
    return label(tag, KorvelGlobal::sharedPreference());
}

QString ColorTagLabels::label(ColorTagType tag, const SharedPreferencesStore &store)
{
    const QString key = keyOf(tag);
    if (key.isEmpty())
        return {};
    try {
        return store.getString(key).value_or(QString());
    } catch (const std::exception &) {
        // Another program version may have kept something else under the key: no label then.
        return {};
    }
}

bool ColorTagLabels::setLabel(ColorTagType tag, const QString &text)
{
    return setLabel(tag, text, KorvelGlobal::sharedPreference());
}

bool ColorTagLabels::setLabel(ColorTagType tag, const QString &text, SharedPreferencesStore &store)
{
    const QString key = keyOf(tag);
    if (key.isEmpty())
        return false;
    return store.setString(key, text);
}

void ColorTagLabels::setLabelDebounced(ColorTagType tag, const QString &text, int delayMs)
{
    if (keyOf(tag).isEmpty())
        return;
    auto &p = pending()[tag];
    p.text = text;
    if (!p.timer) {
        p.timer = new QTimer();
        p.timer->setSingleShot(true);
        QObject::connect(p.timer, &QTimer::timeout, [tag] { writePending(tag); });
    }
    // Restarting resets the delay: calls at 0 ms and 500 ms with the default 700 ms write once, at
    // 1 200 ms, with the second text.
    p.timer->start(delayMs);
}

void ColorTagLabels::flushPending()
{
    for (auto &[tag, p] : pending())
        if (p.timer && p.timer->isActive())
            writePending(tag);
}

bool ColorTagLabels::isPending(ColorTagType tag)
{
    // find rather than operator[], so asking about a tag never inserts an entry.
    const auto it = pending().find(tag);
    return it != pending().end() && it->second.timer && it->second.timer->isActive();
}

void ColorTagLabels::removeAll()
{
    removeAll(KorvelGlobal::sharedPreference());
}

void ColorTagLabels::removeAll(SharedPreferencesStore &store)
{
    // Timers are stopped before the keys are removed, otherwise a waiting label would fire
    // afterwards and write its key back.
    for (auto &[tag, p] : pending())
        if (p.timer)
            p.timer->stop();
    for (ColorTagType tag : allTags())
        if (const QString key = keyOf(tag); !key.isEmpty())
            store.remove(key);
}

QColor colorFromStoredText(const QString &text)
{
    QString hex = text;
    hex.remove(QLatin1Char('#'));
    hex = hex.trimmed();
    // Example: "#F04438" becomes "F04438", then "ffF04438", read as 0xFFF04438, fully opaque.
    if (hex.size() == 6)
        hex.prepend(QStringLiteral("ff"));
    bool ok = false;
    const qulonglong value = hex.toULongLong(&ok, 16);
    // Empty text, or text starting with a sign, gives transparent even when parsing reported
    // success.
    if (!ok || hex.isEmpty() || hex.startsWith(QLatin1Char('+')) || hex.startsWith(QLatin1Char('-')))
        return QColor(Qt::transparent);
    // Only the low 32 bits are kept, so text longer than eight digits keeps just its last eight.
    return QColor::fromRgba(static_cast<QRgb>(value & 0xFFFFFFFFu));
}

} // namespace korvel
