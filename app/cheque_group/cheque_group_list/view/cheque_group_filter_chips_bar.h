#pragma once
// The strip between the list's app bar and its grid: one removable chip per range filter in force
// (raas date, cheque count, total amount). Takes no space when no range is set.
#include <QWidget>

namespace korvel {

class ChequeGroupListController;

class ChequeGroupFilterChipsBar : public QWidget {
    Q_OBJECT
public:
    explicit ChequeGroupFilterChipsBar(ChequeGroupListController *controller, QWidget *parent = nullptr);

    // "از a تا b", "از a", "تا b" (these Persian words in both languages).
    static QString rangeText(const std::optional<QString> &from, const std::optional<QString> &to);
    QStringList chipLabels() const;
    // Removes the chip's range and reloads the list with the current search text.
    void removeChip(const QString &name);

private:
    void rebuild();
    ChequeGroupListController *_controller;
    QWidget *_row = nullptr;
};

} // namespace korvel
