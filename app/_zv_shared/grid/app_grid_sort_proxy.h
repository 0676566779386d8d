#pragma once
// The sorting layer of AppGrid. Before a sort it reads each row's sort key of the column once
// (numbers as numbers, texts as collation keys of the UI locale), so comparing two rows during
// the sort costs no model lookups and no locale-aware string comparison.
#include <QCollator>
#include <QCollatorSortKey>
#include <QSortFilterProxyModel>
#include <optional>
#include <vector>

namespace korvel {

class AppGridSortProxy : public QSortFilterProxyModel {
public:
    explicit AppGridSortProxy(QObject *parent = nullptr);
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    struct Key {
        bool isNumber = false;
        double number = 0;
        std::optional<QCollatorSortKey> text;
    };
    std::vector<Key> _keys;
    int _keysColumn = -1;
};

} // namespace korvel
