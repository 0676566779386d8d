/*
 * Drives the title-bar search field and its floating dropdown. Each text change restarts a
 * single-shot debounce timer; when it fires, run() takes a new request number, shows a spinner,
 * and defers the handler's search to the next event-loop turn. Clearing, Enter and a newer search
 * each increment _requests, so a deferred answer whose number no longer matches is dropped. The
 * dropdown is a frame owned by the top-level window: rebuildDropdown() swaps its one content
 * widget, and placeDropdown() positions it in window coordinates. An application-wide event filter
 * hides it on Escape in the field or on a press outside both the field and the panel.
 */
#include "desktop_search/desktop_search_box.h"

#include <QApplication>
#include <QGuiApplication>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_indicator.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "generated/l10n.h"

namespace korvel {

DesktopSearchBox::DesktopSearchBox(RxValue<QString> *searchController, QWidget *parent)
    : QWidget(parent), _searchController(searchController)
{
    setObjectName(QStringLiteral("desktopSearchBox"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    AppTextFieldOptions o;
    o.hintText = S::current().searchKorvel();
    o.prefixIcon = new SvgIcon(QStringLiteral("Search"), 18);
    o.textAlign = Qt::AlignCenter;
    o.showCounter = false;
    o.contentPadding = QMargins(12, 6, 12, 6);
    // Clearing reports an empty text, which onChanged treats as a cancel rather than a search.
    o.onChanged = [this](const QString &text) { onChanged(text); };
    o.onClear = [this] { onChanged(QString()); };
    o.onFieldSubmitted = [this](const QString &text) { onSubmitted(text); };
    o.onTap = [this] { onTapped(); };
    _field = new AppTextField(o, this);
    _field->setFixedSize(450, 40);
    l->addWidget(_field);
    // Every keystroke restarts the timer, so only the text left 250 ms after the last keystroke is
    // searched; _pending holds that text because timeout carries no argument.
    _debounce.setSingleShot(true);
    _debounce.setInterval(debounceMs);
    connect(&_debounce, &QTimer::timeout, this, [this] { run(_pending); });
    if (QLineEdit *line = _field->lineEdit())
        line->installEventFilter(this);
    // Installed on the whole application so presses anywhere in the window reach eventFilter, not
    // only presses on the field; the destructor removes it.
    qApp->installEventFilter(this);
    if (_searchController) {
        // The page's search text and the field stay one: the field starts with it and writes it
        // (the clear button too); a change made by the page shows in the field.
        _field->setText(_searchController->value());
        connect(_field, &AppTextField::textChanged, this, [this](const QString &text) {
            if (_searchController)
                _searchController->set(text);
        });
        connect(_searchController.data(), &RxNotifier::changed, this, [this] {
            // Only a page value that differs from the field is copied in, so the field's own
            // writes, echoed back by the page, leave the field untouched.
            if (_searchController && _field->text() != _searchController->value())
                _field->setText(_searchController->value());
        });
    }
}

DesktopSearchBox::~DesktopSearchBox()
{
    qApp->removeEventFilter(this);
    // The panel's parent is the window, not this box, so it would outlive the box; deleteLater
    // removes it.
    if (_dropdown)
        _dropdown->deleteLater();
}

bool DesktopSearchBox::isDropdownShown() const { return _dropdown && _dropdown->isVisible(); }

void DesktopSearchBox::onChanged(const QString &text)
{
    // Whitespace-only text counts as empty: "  " trims to "" and cancels instead of searching.
    const QString query = text.trimmed();
    _debounce.stop();
    if (!query.isEmpty()) {
        _pending = query;
        _debounce.start();
        return;
    }
    // Bumping the counter invalidates a search already deferred by run(), so its answer cannot
    // refill the dropdown after the clear.
    ++_requests;
    _handler.reset();
    _loading = false;
    _failed = false;
    hide();
}

void DesktopSearchBox::run(const QString &query)
{
    // The deferred lambda compares this number with _requests to know whether it is still the
    // latest request.
    const int request = ++_requests;
    _loading = true;
    _failed = false;
    _shownQuery = query;
    // With _loading set, show() rebuilds the panel with the spinner in it.
    show();
    // The answer is taken on the next turn of the event loop, so the spinner shows first and a
    // clear, Enter or a newer search in between drops it.
    QPointer<DesktopSearchBox> self = this;
    QTimer::singleShot(0, this, [self, request, query] {
        if (!self || self->_requests != request)
            return;
        const std::optional<FailureModel> failure = self->_handler.search(query);
        // Checked again after the search returns, so the answer is dropped if the box is gone or a
        // newer request was started meanwhile.
        if (!self || self->_requests != request)
            return;
        if (failure) {
            // On failure the lists are emptied, so no stale groups remain, and _failed selects the
            // error panel.
            self->_handler.reset();
            self->_failed = true;
        }
        self->_loading = false;
        self->rebuildDropdown();
    });
}

void DesktopSearchBox::onSubmitted(const QString &text)
{
    const QString query = text.trimmed();
    // Enter on blank text does nothing and leaves any shown dropdown as it is.
    if (query.isEmpty())
        return;
    _debounce.stop();
    // Invalidates a deferred search, so it cannot reopen the dropdown over the results page.
    ++_requests;
    _loading = false;
    hide();
    DesktopSearchHandler::openAllResults(query);
}

void DesktopSearchBox::onTapped()
{
    // A tap on non-empty text reopens the last results. While a search is loading, the tap leaves
    // the panel as it is.
    if (!_field->text().trimmed().isEmpty() && !_loading)
        show();
}

void DesktopSearchBox::show()
{
    // The panel is a child of the top-level window so it can overlap widgets outside this box;
    // without a window nothing is shown.
    QWidget *host = window();
    if (!host)
        return;
    // The panel is created on first use and reused afterwards.
    if (!_dropdown) {
        auto *panel = new QFrame(host);
        panel->setObjectName(QStringLiteral("desktopSearchDropdown"));
        // The bar is always right to left; the results read in the language's own direction.
        panel->setLayoutDirection(QGuiApplication::layoutDirection());
        const BaseTheme c = appTheme().colors();
        panel->setStyleSheet(QStringLiteral("QFrame#desktopSearchDropdown{background:%1;border:1px solid %2;border-radius:12px;}")
                                 .arg(c.surfaceColor.name(), c.borderColor.name()));
        auto *shadow = new QGraphicsDropShadowEffect(panel);
        shadow->setBlurRadius(24);
        shadow->setOffset(0, 4);
        shadow->setColor(QColor(0, 0, 0, 60));
        panel->setGraphicsEffect(shadow);
        new QVBoxLayout(panel);
        panel->layout()->setContentsMargins(0, 0, 0, 0);
        _dropdown = panel;
    }
    rebuildDropdown();
    _dropdown->show();
    // Raised so that widgets created later in the window do not cover it.
    _dropdown->raise();
}

void DesktopSearchBox::hide()
{
    if (_dropdown && _dropdown->isVisible())
        _dropdown->hide();
}

void DesktopSearchBox::rebuildDropdown()
{
    if (!_dropdown)
        return;
    QLayout *l = _dropdown->layout();
    while (QLayoutItem *item = l->takeAt(0)) {
        delete item->widget(); // never called from inside the old content
        delete item;
    }
    // Loading takes precedence over failure, and failure over results.
    QWidget *content = nullptr;
    if (_loading) {
        content = new QWidget(_dropdown);
        content->setObjectName(QStringLiteral("searchLoading"));
        auto *v = new QVBoxLayout(content);
        v->addWidget(new AppIndicator(content), 0, Qt::AlignCenter);
        // The size is fixed before placeDropdown, which centres the panel using its width: 500×120
        // for the spinner and the error, 500×400 for results.
        _dropdown->setFixedSize(500, 120);
    } else if (_failed) {
        content = new QWidget(_dropdown);
        content->setObjectName(QStringLiteral("searchFailed"));
        auto *v = new QVBoxLayout(content);
        AppTextOptions o;
        o.textAlign = Qt::AlignCenter;
        o.style = appTheme().textStyle(AppTextEnum::bodyMedium).withColor(appTheme().colors().errorColor);
        auto *t = AppText::bodyMedium(S::current().somethingWentWrong(), o, content);
        t->setObjectName(QStringLiteral("searchFailedText"));
        v->addWidget(t, 0, Qt::AlignCenter);
        _dropdown->setFixedSize(500, 120);
    } else {
        // The hide callback lets an entry or the view-all button close the panel before it
        // navigates.
        content = _handler.buildResults(this, _shownQuery, [this] { hide(); });
        content->setParent(_dropdown);
        _dropdown->setFixedSize(500, 400);
    }
    l->addWidget(content);
    l->activate();
    placeDropdown();
}

void DesktopSearchBox::placeDropdown()
{
    if (!_dropdown)
        return;
    // Its top centre 6 pixels below the field's bottom centre.
    const QPoint bottomCentre = _field->mapTo(window(), QPoint(_field->width() / 2, _field->height()));
    // Example: field bottom centre at x 600 and a 500-wide panel gives x 350. In a 700-wide
    // window, x is clamped to 700−500 = 200 so the panel stays inside. A window narrower than the
    // panel pins it at 0.
    int x = bottomCentre.x() - _dropdown->width() / 2;
    x = std::clamp(x, 0, std::max(0, window()->width() - _dropdown->width()));
    _dropdown->move(x, bottomCentre.y() + 6);
}

bool DesktopSearchBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched == _field->lineEdit()) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Escape is consumed only while the dropdown shows; otherwise it reaches the field as
        // usual.
        if (key->key() == Qt::Key_Escape && isDropdownShown()) {
            hide();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonPress && isDropdownShown()) {
        // A press outside both the field and the dropdown hides it (judged by where it lands, so
        // the press passing up through the dropdown's parents does not count).
        auto *w = qobject_cast<QWidget *>(watched);
        // Presses in other top-level windows are ignored.
        if (w && w->window() == window()) {
            const QPoint global = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            // rect() is the whole box, so its 4-pixel margins around the field count as inside.
            const bool inField = rect().contains(mapFromGlobal(global));
            const bool inDropdown = _dropdown->rect().contains(_dropdown->mapFromGlobal(global));
            if (!inField && !inDropdown)
                hide();
        }
    }
    // Presses are never consumed here, so the click still reaches its target.
    return QWidget::eventFilter(watched, event);
}

} // namespace korvel
