/*
 * Builds the search results page: a scaffold whose app bar names the query, around a scroll body
 * that is rebuilt from the controller's state at each stateChanged. The body shows a spinner while
 * loading, a retry widget after a failure, and otherwise two collapsible sections of tappable
 * rows, cheque groups first, then invoice groups. A tapped row opens the shared details sheet from
 * DesktopSearchHandler, with a callback that reloads this page after an edit or a delete. The
 * first load waits for the page's first showEvent.
 */
#include "desktop_search/desktop_search_result_screen.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include "_zv_shared/widgets/app_scroll_area.h"
#include <QToolButton>
#include <QVBoxLayout>

#include "_zv_shared/widgets/layout_clearing.h"
#include "_core/scaffold/app_scaffold.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/widgets/app_indicator.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "_zv_shared/widgets/list_empty_widget.h"
#include "_zv_shared/widgets/kit_assets.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "desktop_search/desktop_search_handler.h"
#include "desktop_search/desktop_search_result_controller.h"
#include "generated/l10n.h"

namespace korvel {

namespace {

// Works like the dropdown's rows: a tap on a left release inside the row, a rounded background and
// a hover colour, but with wider padding.
class EntryRow : public QWidget {
public:
    EntryRow(std::function<void()> onTap, QWidget *parent) : QWidget(parent), _onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("searchResultEntry"));
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
            _onTap();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(underMouse() ? appTheme().hoverColor() : appTheme().colors().surfaceVariantColor);
        p.drawRoundedRect(rect(), 10, 10);
    }

private:
    std::function<void()> _onTap;
};

// countText and payeeText arrive fully formatted. An empty payee leaves an equal stretch so the
// count column lines up.
QWidget *entry(QWidget *parent, const QString &name, const QString &countText, const QString &payeeText,
               std::function<void()> onTap)
{
    auto *row = new EntryRow(std::move(onTap), parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(14, 10, 14, 10);
    h->setSpacing(16);
    auto *title = AppText::titleSmall(name, {}, row);
    title->setObjectName(QStringLiteral("entryName"));
    h->addWidget(title, 2);
    h->addWidget(AppText::bodySmall(countText, {}, row));
    if (payeeText.isEmpty())
        h->addStretch(2);
    else
        h->addWidget(AppText::bodySmall(payeeText, {}, row), 2);
    return row;
}

} // namespace

QWidget *DesktopSearchResultScreen::buildPage(const QString &searchText)
{
    // The scaffold wraps the screen, with its own search box turned off and an app bar titled with
    // the query; the scaffold is what gets returned.
    auto *screen = new DesktopSearchResultScreen(searchText);
    AppScaffoldOptions o;
    o.showSearch = false;
    CustomAppBarOptions bar;
    bar.title = S::current().searchResultsTitle(searchText);
    o.appBar = new CustomAppBar(bar);
    return new AppScaffold(screen, o);
}

DesktopSearchResultScreen::DesktopSearchResultScreen(const QString &searchText, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("desktopSearchResultScreen"));
    // The page owns its controller: each search's page searches its own text.
    _c = new DesktopSearchResultController(searchText, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new AppScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    _body = new QWidget(scroll);
    new QVBoxLayout(_body);
    _body->layout()->setContentsMargins(24, 24, 24, 24);
    scroll->setWidget(_body);
    outer->addWidget(scroll);
    connect(_c, &DesktopSearchResultController::stateChanged, this, [this] { rebuild(); });
    connect(_c, &DesktopSearchResultController::chequeLoadFailed, this,
            [this](const QString &message) { KorvelToast::showErrorToast(this, message); });
    // The controller starts neither loading nor failed, so this first build shows both sections
    // empty until showEvent starts the load.
    rebuild();
}

void DesktopSearchResultScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The first load starts once the page is on screen, so a failure's toast has a window.
    if (!_started) {
        _started = true;
        _c->onInit();
    }
}

// The header is a checkable tool button that starts checked; toggling it shows or hides the
// content, which is reparented into the box.
QWidget *DesktopSearchResultScreen::section(const QString &icon, const QString &title, const QString &objectName,
                                            QWidget *content)
{
    auto *box = new QWidget(_body);
    box->setObjectName(objectName);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    auto *header = new QToolButton(box);
    header->setObjectName(QStringLiteral("sectionHeader"));
    header->setCheckable(true);
    header->setChecked(true); // expanded at first
    header->setAutoRaise(true);
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The icon is rendered at the device pixel ratio so it stays sharp on high-DPI screens.
    header->setIcon(QIcon(KitAssets::renderSvg(KitAssets::iconPath(icon), QSize(20, 20), appTheme().colors().primaryColor, devicePixelRatioF())));
    header->setIconSize(QSize(20, 20));
    header->setText(title);
    header->setFont(appTheme().textStyle(AppTextEnum::titleSmall).font());
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    v->addWidget(header);
    content->setParent(box);
    v->addWidget(content);
    connect(header, &QToolButton::toggled, content, &QWidget::setVisible);
    return box;
}

void DesktopSearchResultScreen::rebuild()
{
    QLayout *l = _body->layout();
    clearLayout(l);
    // The cast holds because the constructor gave _body a QVBoxLayout.
    auto *col = static_cast<QVBoxLayout *>(l);
    if (_c->loading()) {
        // _state records which of the three states (loading, error, shown) is on screen.
        _state = QStringLiteral("loading");
        col->addWidget(new AppIndicator(_body), 0, Qt::AlignCenter);
        return;
    }
    if (_c->error()) {
        _state = QStringLiteral("error");
        // Retry starts again from the cheque query, so both lists load again.
        col->addWidget(new RetryWidget([this] { _c->getCheques(); }, _body));
        return;
    }
    _state = QStringLiteral("shown");
    const S &s = S::current();
    QPointer<DesktopSearchResultScreen> self = this;
    // The uuid is ignored and both lists reload from scratch. The QPointer makes the callback do
    // nothing if the page closed while the sheet was open.
    auto reload = [self](const QString &) {
        if (self)
            self->_c->getCheques();
    };
    auto *cheques = new QWidget();
    auto *cv = new QVBoxLayout(cheques);
    cv->setSpacing(8);
    for (const ChequeGroupListModel &g : _c->chequeGroups()) {
        // Cheque payees join the label and the payee with " : ". Invoice payees are appended to
        // their label directly. An empty payee leaves the column blank.
        const QString payee = g.payee.isEmpty() ? QString() : s.chequePayee() + QStringLiteral(" : ") + g.payee;
        // The count text is the label, a space, then the number, e.g. label L and 4 cheques give
        // "L 4".
        cv->addWidget(entry(cheques, g.name, s.chequeCount() + QLatin1Char(' ') + QString::number(g.cheques.size()), payee,
                            [self, g, reload] {
                                if (self)
                                    DesktopSearchHandler::openChequeDetails(self, g, reload);
                            }));
    }
    // The header's text carries the number of groups in the section.
    col->addWidget(section(QStringLiteral("card-edit"), s.chequeGroupHeader(qint64(_c->chequeGroups().size())),
                           QStringLiteral("chequeSection"), cheques));
    col->addSpacing(16);
    auto *factors = new QWidget();
    auto *fv = new QVBoxLayout(factors);
    fv->setSpacing(8);
    for (const FactorGroupListModel &g : _c->factorGroups()) {
        const QString payee = g.payee.isEmpty() ? QString() : s.payeeLabel() + g.payee;
        fv->addWidget(entry(factors, g.name, s.factorCountLabel() + QString::number(g.invoices.size()), payee,
                            [self, g, reload] {
                                if (self)
                                    DesktopSearchHandler::openFactorDetails(self, g, reload);
                            }));
    }
    col->addWidget(section(QStringLiteral("receipt"), s.factorGroupHeader(qint64(_c->factorGroups().size())),
                           QStringLiteral("factorSection"), factors));
    col->addStretch(1);
}

void DesktopSearchResultScreen::openCheque(const QString &uuid)
{
    // Opens the sheet for the loaded group with this uuid. A uuid that is not in the current list
    // does nothing.
    for (const ChequeGroupListModel &g : _c->chequeGroups())
        if (g.chequeGroupId == uuid) {
            QPointer<DesktopSearchResultScreen> self = this;
            DesktopSearchHandler::openChequeDetails(this, g, [self](const QString &) {
                if (self)
                    self->_c->getCheques();
            });
            return;
        }
}

void DesktopSearchResultScreen::openFactor(const QString &uuid)
{
    // Same as openCheque for invoice groups: a uuid not in the current list does nothing, and a
    // change reloads both lists.
    for (const FactorGroupListModel &g : _c->factorGroups())
        if (g.factorGroupId == uuid) {
            QPointer<DesktopSearchResultScreen> self = this;
            DesktopSearchHandler::openFactorDetails(this, g, [self](const QString &) {
                if (self)
                    self->_c->getCheques();
            });
            return;
        }
}

} // namespace korvel
