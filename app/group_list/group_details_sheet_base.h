#pragma once
// What the details sheets of a cheque group and of an invoice group share: leaving the sheet
// before an action opens its own route over the page, and the rows of actions the sheet ends with.
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace korvel {

class GroupDetailsSheetBase : public QWidget {
    Q_OBJECT
protected:
    using QWidget::QWidget;

    // Closes the sheet's route, then runs the action (a copy: closing may delete the sheet).
    void closeThen(std::function<void()> action);
    // Edit, print and delete side by side, then share on a row of its own a third as wide.
    static void addActionRows(QVBoxLayout *layout, QWidget *edit, QWidget *print, QWidget *remove, QWidget *share);
};

} // namespace korvel
