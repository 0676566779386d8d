#pragma once
// The strip between a group list's app bar and its grid, alike for cheque and invoice groups: one
// removable chip per range filter in force, in the kind's order, redrawn whenever the list raises
// its filter revision. A chip is a rounded box in the accent colour (a thin border, a light fill,
// the label and a small close icon); a tap anywhere on it drops that range and reloads the list.
// With no chip the bar takes no space; otherwise it is one line that scrolls sideways.
//
// What a kind gives: which ranges are in force with their labels and how each is cleared
// (activeChips), the chip's object name (chipObjectName), and the reload after a removal
// (reloadAfterRemove: the list's filter revision, then the list with the current search text).
#include <QWidget>

#include <functional>
#include <optional>

class QDateTime;

namespace korvel {

class GroupListSignals;

class GroupFilterChipsBarBase : public QWidget {
    Q_OBJECT
public:
    struct Chip {
        QString key;
        QString label;
        std::function<void()> clear;
    };

    // The chips now shown, in order, by key and label.
    QList<QPair<QString, QString>> chips() const;
    QStringList chipLabels() const;
    // Drops the chip's range and reloads; an unknown key changes nothing.
    void remove(const QString &key);
    // Redraws the chips from the ranges as they are now.
    void rebuild();

    // "از a تا b", "از a", "تا b" (these Persian words in both languages).
    static QString rangeText(const std::optional<QString> &from, const std::optional<QString> &to);
    // How a bound is written: a date as its Jalali (or, in English, Gregorian) day without the
    // week day, a count in plain digits, an amount as a whole number grouped in threes.
    static std::optional<QString> dateBound(const std::optional<QDateTime> &d);
    static std::optional<QString> countBound(const std::optional<qint64> &n);
    static std::optional<QString> amountBound(const std::optional<double> &v);

protected:
    // The derived class calls rebuild() once it is complete.
    GroupFilterChipsBarBase(GroupListSignals *list, const QString &objectName, QWidget *parent);

    virtual QList<Chip> activeChips() const = 0;
    virtual QString chipObjectName(const QString &key) const = 0;
    virtual void reloadAfterRemove() = 0;

private:
    QWidget *_row = nullptr;
    QList<Chip> _chips;
};

} // namespace korvel
