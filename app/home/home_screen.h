#pragma once
// The screen of "/home": one of the six home pages, chosen by currentIndex through the side bar or
// the title bar's settings button. Each page comes in its own desktop frame; the page shown
// before is discarded with its controller when another is chosen.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "_core/scaffold/app_scaffold.h"

namespace korvel {

class LoanState;

class HomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit HomeScreen(QWidget *parent = nullptr);

    static constexpr int pageCount = 6;
    // A feature's page for a home index replaces the empty view the shell shows until the
    // feature is wired in. The builder returns the page body; the frame options come with it.
    using PageBuilder = std::function<QWidget *()>;
    static void setPageBuilder(int index, PageBuilder builder);
    // The same for a page that keeps state in this screen (see pageState).
    static void setPageBuilder(int index, std::function<QWidget *(HomeScreen *)> builder);
    // Work every new home screen starts once after its first frame (the update check and what's
    // new, the release of the start's freed memory), in the order added; none until the start-up
    // adds it.
    static void addAfterFirstFrame(std::function<void(HomeScreen *)> action);

    int shownIndex() const { return _shownIndex; }
    AppScaffold *page() const { return _page; }
    // The loan page's inputs and result: kept here, so they outlive the page while another home
    // page is shown.
    LoanState *loanState();
    // What a home page keeps while another home page is shown (the settings page's scroll
    // position): made on first use as a child of this screen, so it ends with it, and with it
    // when the workspace is switched.
    template <typename T>
    T *pageState()
    {
        if (T *kept = findChild<T *>(QString(), Qt::FindDirectChildrenOnly))
            return kept;
        auto *made = new T();
        made->setParent(this);
        return made;
    }

private:
    void showPage(int index);
    LoanState *_loanState = nullptr;
    QPointer<AppScaffold> _page;
    int _shownIndex = -1;
};

} // namespace korvel
