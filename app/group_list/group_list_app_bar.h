#pragma once
// The app bar of a group list page, alike for cheque and invoice groups, redrawn whenever the
// selection or the group count changes. Normal mode: the kind's title, the group count after it,
// the "Sort" icon button and the filled add button with the kind's hot key. Selection mode: a
// close button (leaves selection mode without a reload), the number of ticked groups as the title,
// the group count, and the outlined PDF Export, Report and Delete (in the error red) buttons.
//
// What a kind gives: its title, the count text, the add button's text, hot-key id and name.
#include <QWidget>

#include <functional>

namespace korvel {

class CustomAppBar;
class ChequeGroupListController;
class FactorGroupListController;

// The page actions the bar's buttons run.
struct GroupListAppBarActions {
    std::function<void()> add, sort, print, report, remove;
};

template <typename Controller>
class GroupListAppBar : public QWidget {
public:
    CustomAppBar *bar() const { return _bar; }
    // S.selected with the count in selection mode, otherwise the kind's title.
    QString titleText() const;
    // The group count text; empty while no group count is known or it is zero.
    QString countText() const;
    void rebuild();

protected:
    // The derived class calls rebuild() once it is complete.
    GroupListAppBar(Controller *controller, GroupListAppBarActions actions, const QString &objectName, QWidget *parent);

    virtual QString listTitle() const = 0;
    virtual QString countText(int count) const = 0;
    virtual QString addText() const = 0;
    virtual QString addHotKey() const = 0;
    virtual QString addObjectName() const = 0;

    Controller *const _controller;

private:
    GroupListAppBarActions _actions;
    CustomAppBar *_bar = nullptr;
};

extern template class GroupListAppBar<ChequeGroupListController>;
extern template class GroupListAppBar<FactorGroupListController>;

} // namespace korvel
