#pragma once
// The sort control of a group grid, alike for cheque and invoice groups, opened from the list's
// app bar as a bottom sheet or a dialog: the title "Sort", the keys as choice tiles two to a row,
// the direction (ascending, descending), then Cancel and Submit Changes. A tap on a tile writes the
// choice into the list controller at once and marks it; only Submit Changes reloads the grid with
// it. Cancel drops the key (the direction stays as last tapped) and reloads the grid in its
// default order. Closing the control another way reloads nothing and keeps what was tapped.
//
// What a kind gives: its keys in order with their labels and tile names (keys), the key and
// direction held by its controller (chosenKey, setChosenKey, ascending, setAscending), and the
// grid reload (reloadGrid: with the chosen key and direction, or with none for the default), and
// whether its tiles are radio tiles (radioTiles: the invoice list's carry a radio mark).
#include <QWidget>

#include <optional>

namespace korvel {

class ChoiceTile;

class GroupSortWidgetBase : public QWidget {
    Q_OBJECT
public:
    struct Key {
        int value;
        QString label;
        QString objectName;
    };

    void choose(std::optional<int> key);
    void chooseAscending(bool ascending);
    void submit();
    void cancel();

protected:
    GroupSortWidgetBase(const QString &objectName, QWidget *parent);
    // Builds the tiles; the derived class calls it once it is complete.
    void build();

    virtual QList<Key> keys() const = 0;
    virtual std::optional<int> chosenKey() const = 0;
    virtual void setChosenKey(std::optional<int> key) = 0;
    virtual bool ascending() const = 0;
    virtual void setAscending(bool ascending) = 0;
    // With submitted true the grid loads by the chosen key and direction; otherwise by default.
    virtual void reloadGrid(bool submitted) = 0;
    virtual bool radioTiles() const { return false; }

private:
    void refresh();
    QList<QPair<ChoiceTile *, int>> _keyTiles;
    QList<QPair<ChoiceTile *, bool>> _directionTiles;
};

} // namespace korvel
