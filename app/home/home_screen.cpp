#include "home/home_screen.h"

#include <QTimer>
#include <QVBoxLayout>
#include <array>
#include <vector>

#include "_core/scaffold/app_scaffold.h"
#include "_core/handlers/catcher_handler.h"
#include "_core/scaffold/current_index.h"
#include "_zv_shared/widgets/list_empty_widget.h"
#include "generated/l10n.h"
#include "import_export/import_export_screen.h"
#include "loan/loan_screen.h"

namespace korvel {

namespace {

std::array<std::function<QWidget *(HomeScreen *)>, HomeScreen::pageCount> &pageBuilders()
{
    static std::array<std::function<QWidget *(HomeScreen *)>, HomeScreen::pageCount> builders;
    return builders;
}

// A page whose feature is not part of this build yet: the kit's empty view with the page's name.
QWidget *emptyPage(const QString &icon, const QString &title)
{
    auto *page = new ListEmptyWidget(icon, title);
    page->setObjectName(QStringLiteral("homeEmptyPage"));
    return page;
}

std::vector<std::function<void(HomeScreen *)>> &afterFirstFrame()
{
    static std::vector<std::function<void(HomeScreen *)>> actions;
    return actions;
}

} // namespace

void HomeScreen::addAfterFirstFrame(std::function<void(HomeScreen *)> action)
{
    if (action)
        afterFirstFrame().push_back(std::move(action));
}

void HomeScreen::setPageBuilder(int index, PageBuilder builder)
{
    if (!builder)
        return setPageBuilder(index, std::function<QWidget *(HomeScreen *)>());
    setPageBuilder(index, [builder = std::move(builder)](HomeScreen *) { return builder(); });
}

void HomeScreen::setPageBuilder(int index, std::function<QWidget *(HomeScreen *)> builder)
{
    if (index >= 0 && index < pageCount)
        pageBuilders()[std::size_t(index)] = std::move(builder);
}

HomeScreen::HomeScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("homeScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    showPage(currentIndex().value());
    connect(&currentIndex(), &RxNotifier::changed, this, [this] { showPage(currentIndex().value()); });
    for (const auto &action : afterFirstFrame())
        QTimer::singleShot(0, this, [this, action] { action(this); });
}

LoanState *HomeScreen::loanState()
{
    if (!_loanState)
        _loanState = new LoanState(this);
    return _loanState;
}

void HomeScreen::showPage(int index)
{
    if (index < 0 || index >= pageCount)
        index = 0;
    if (_page && index == _shownIndex)
        return;
    const S &s = S::current();
    QWidget *body = nullptr;
    AppScaffoldOptions o;
    // The group lists are grids, and the settlement puts two group cards side by side: these
    // pages use the whole width.
    o.limitBodyWidth = index > 2;
    // A page that throws while it is built is shown as the error view inside the frame, so the
    // side bar still leads elsewhere.
    body = CatcherHandler::buildOrErrorView([&]() -> QWidget * {
        if (const auto &builder = pageBuilders()[std::size_t(index)])
            if (QWidget *built = builder(this))
                return built;
        switch (index) {
        case 0: o.limitBodyWidth = false; return emptyPage(QStringLiteral("card-edit"), s.chequeHead());
        case 1: o.limitBodyWidth = false; return emptyPage(QStringLiteral("receipt"), s.factorHead());
        case 2: return emptyPage(QStringLiteral("convertshape"), s.adjustmentOfSettlement());
        case 3: return new LoanScreen(loanState());
        case 4: return new ImportExportScreen();
        default: return emptyPage(QStringLiteral("Settings"), s.settings());
        }
    }, QStringLiteral("the home page %1").arg(index));
    // The page shown before goes at once, its controller with it.
    if (_page) {
        _page->hide();
        _page->deleteLater();
    }
    _shownIndex = index;
    _page = new AppScaffold(body, o, this);
    _page->setObjectName(QStringLiteral("homePage%1").arg(index));
    layout()->addWidget(_page);
    if (isVisible())
        _page->setFocus();
}

} // namespace korvel
