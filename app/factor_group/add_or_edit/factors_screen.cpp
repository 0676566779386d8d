/*
 * Provides the rows step of adding or editing an invoice group. Each FactorListItem refers to its
 * row only by a stable key into the controller and re-reads it on every use. At construction the
 * item builds either a read-only card or an inline edit form, depending on the row's editing flag.
 * FactorsScreen owns the list and a replaceable app bar. Any rowsChanged signal throws away every
 * item and builds them again, while totals and selection changes rebuild only the bar. Taps,
 * cancels and context menus reach the screen as closures that carry the row key. Sheets and
 * dialogs hold a QPointer to the screen and do nothing once it is gone.
 */
#include "factor_group/add_or_edit/factors_screen.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include "_zv_shared/widgets/app_scroll_area.h"
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "_core/routes/app_navigator.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/calculator_panel/kit_glyph_icon.h"
#include "_zv_shared/widgets/app_check_box.h"
#include "_zv_shared/calculator_panel/korvel_calculator_field.h"
#include "_zv_shared/date_picker/app_date_picker.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/validation/form_validation_utils.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "_zv_shared/widgets/keyboard_event_detector.h"
#include "_zv_shared/widgets/list_report_widget.h"
#include "_zv_shared/widgets/modal_route.h"
#include "factor_group/list/factor_group_grid.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "utils/date_time_utils.h"
#include "utils/jalali_date.h"
#include "_zv_shared/core/display_texts.h"

namespace korvel {

namespace {

// The look's own colours, read when drawn so that a switch of the look reaches them.
QColor accentColour() { return baseTheme().primaryColor; }
QColor redColour() { return baseTheme().errorColor; }

QString unitLabel(SettlementPeriodEnum type)
{
    return DisplayTexts::settlementUnitName(type);
}

AppText *label(const QString &text, QWidget *parent) { return AppText::bodyMedium(text, {}, parent); }

} // namespace

// Confirms leaving the list. "Yes" closes the dialog with true before running onYes, which may be
// empty, so the dialog is gone before any navigation onYes starts. "No" only closes it with false.
ModalRoute *openLeaveFactorListDialog(QWidget *context, const QString &text, std::function<void()> onYes)
{
    const S &s = S::current();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("leaveFactorListDialog"));
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(20, 20, 20, 12);
    AppTextOptions center;
    center.textAlign = Qt::AlignCenter;
    center.maxLines = 10;
    v->addWidget(AppText::titleMedium(s.exitFactorList(), center, content));
    auto *body = AppText::bodyMedium(text, center, content);
    body->setObjectName(QStringLiteral("body"));
    v->addWidget(body);
    auto *h = new QHBoxLayout;
    AppButtonOptions red;
    red.backgroundColor = redColour();
    auto *yes = new AppButton([content, onYes] {
        if (ModalRoute *r = ModalRoute::of(content))
            r->close(true);
        if (onYes)
            onYes();
    }, s.yes(), red, content);
    yes->setObjectName(QStringLiteral("yes"));
    auto *no = AppButton::outlined([content] {
        if (ModalRoute *r = ModalRoute::of(content))
            r->close(false);
    }, s.no(), {}, content);
    no->setObjectName(QStringLiteral("no"));
    h->addWidget(yes, 1);
    h->addWidget(no, 1);
    v->addLayout(h);
    return openAppDialog(content, context);
}

// ---- FactorListItem ----

QString FactorListItem::cardDateText(const QDateTime &date)
{
    // The card's date is converted from the local date-time to the Jalali calendar and printed in
    // the full date format.
    return DateTimeUtils::getFullDateFormat(JalaliDate::fromLocalDateTime(date));
}

// Keeps the key rather than a reference, because the controller's rows can be added, removed or
// sorted while the item lives.
FactorListItem::FactorListItem(FactorBaseController *controller, quint64 key, int index, std::function<void()> onTap,
                               std::function<void()> onCancel, std::function<void()> onLongPress, QWidget *parent)
    : QWidget(parent), _c(controller), _key(key), _onTap(std::move(onTap)), _onCancel(std::move(onCancel)),
      _onLongPress(std::move(onLongPress))
{
    setObjectName(QStringLiteral("factorItem%1").arg(index));
    // Decided once, from the row's current description. After this only the add-description button
    // changes it, and it chooses whether the form has a description field.
    _showDescription = !row().description.value_or(QString()).isEmpty();
    if (row().editing)
        buildForm();
    else
        buildCard();
}

// Looks the row up again on every call. If the key is no longer present, it returns a shared
// default-constructed row instead of dereferencing null, so a late paint or event on a removed row
// reads defaults. std::as_const picks the const overload of rowByKey.
const FactorDto &FactorListItem::row() const
{
    static const FactorDto gone;
    const FactorDto *r = std::as_const(*_c).rowByKey(_key);
    return r ? *r : gone;
}

// Applies the change to the live row in the controller and does nothing if the key is gone.
// Nothing in this method rebuilds the item.
void FactorListItem::editRow(const std::function<void(FactorDto &)> &change) const
{
    if (FactorDto *r = _c->rowByKey(_key))
        change(*r);
}

// A selected row is filled with the accent colour at 10% opacity and outlined in the accent
// colour. Other rows use the dialog background and the divider colour. The rectangle is inset by 1
// px so the outline is not clipped at the widget's edge.
void FactorListItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &t = appTheme();
    QColor fill = t.dialogBackground();
    QColor border = t.dividerColor();
    if (row().selected) {
        fill = accentColour();
        fill.setAlphaF(0.10);
        border = accentColour();
    }
    p.setBrush(fill);
    p.setPen(border);
    p.drawRoundedRect(rect().adjusted(1, 1, -1, -1), 12, 12);
}

void FactorListItem::buildCard()
{
    const S &s = S::current();
    const FactorDto &f = row();
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(16, 12, 16, 12);
    auto *h = new QHBoxLayout;
    if (_c->isSelectMode()) {
        // Shows the row's tick; a tap on the card toggles it.
        auto *box = new AppCheckBox(f.selected, 20, this);
        // Without this the box would take the click itself, and the card's mouseReleaseEvent would
        // never run onTap to toggle the selection.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setObjectName(QStringLiteral("selectionBox"));
        h->addWidget(box);
    }
    auto *amount = AppText::titleMedium(FactorGroupRow::amountText(f.amount) + QLatin1Char(' ') + FactorGroupRow::currencyName(),
                                        {}, this);
    amount->setObjectName(QStringLiteral("amount"));
    h->addWidget(amount);
    h->addStretch();
    auto *dates = new QVBoxLayout;
    // A row without a date shows an empty date label.
    auto *date = AppText::bodyMedium(f.date ? cardDateText(*f.date) : QString(), {}, this);
    date->setObjectName(QStringLiteral("date"));
    dates->addWidget(date);
    // An unset settlement type is shown as daily, the same default the form's type buttons use.
    auto *term = AppText::bodySmall(
        s.settelmentDurationWithValueAndPeriod(f.settlementDuration, unitLabel(f.settlementType.value_or(SettlementPeriodEnum::daily))),
        {}, this);
    term->setObjectName(QStringLiteral("term"));
    dates->addWidget(term);
    h->addLayout(dates);
    v->addLayout(h);
    if (_showDescription) {
        AppTextOptions one;
        one.maxLines = 1;
        one.overflow = TextOverflow::ellipsis;
        auto *d = AppText::bodySmall(f.description.value_or(QString()), one, this);
        d->setObjectName(QStringLiteral("description"));
        v->addWidget(d);
    }
}

void FactorListItem::buildForm()
{
    const S &s = S::current();
    const FactorDto &f = row();
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(16, 12, 16, 12);
    v->setSpacing(6);

    v->addWidget(label(s.factorPrice(), this));
    KorvelCalculatorFieldOptions amount;
    amount.value = f.amount;
    amount.hintText = s.factorPriceHint();
    amount.showAsDecimal = false;
    // Opens the calculator at once only for an empty amount when the global auto setting is on. A
    // new row at 0 opens it, while a row already at 1500 does not.
    amount.autoShow = f.amount == 0 && KorvelGlobal::instance()->isAutoCalculatorAndCalendar();
    amount.validator = [](const QString &text) { return FormValidationUtils::requiredAmount().validate(text); };
    amount.onChanged = [this](std::optional<double> value) {
        if (!value)
            return; // a calculator closed without a value leaves the amount as it was
        editRow([&](FactorDto &r) { r.amount = *value; });
        // Once an amount is entered with auto mode on, the date picker is opened next. It is
        // posted to the event loop so the calculator finishes first, and the QPointer skips the
        // call if the picker was destroyed by a rebuild in the meantime.
        if (KorvelGlobal::instance()->isAutoCalculatorAndCalendar() && _date)
            QTimer::singleShot(0, _date, [d = QPointer(_date)] { if (d) d->openDatePicker(); });
    };
    _amount = new KorvelCalculatorField(amount, this);
    _amount->setObjectName(QStringLiteral("amountField"));
    v->addWidget(_amount);

    v->addWidget(label(s.factorDate(), this));
    AppDatePickerOptions date;
    date.locale = KorvelGlobal::instance()->appLocale();
    date.hintText = s.selectFactorDate();
    date.title = s.factorDate();
    date.initialDate = f.date;
    date.validator = [](const QString &text) { return FormValidationUtils::required().validate(text); };
    // A cleared date, which arrives as no value, is ignored, so the row keeps its previous date.
    date.onChanged = [this](const std::optional<QDateTime> &d) {
        if (d)
            editRow([&](FactorDto &r) { r.date = d; });
    };
    _date = new AppDatePicker(date, this);
    _date->setObjectName(QStringLiteral("dateField"));
    v->addWidget(_date);

    if (!_showDescription) {
        auto *add = AppButton::flat([this] {
            _showDescription = true;
            // Rebuild this row's form with the description field.
            _c->rowEdited();
        }, QStringLiteral("+ ") + s.addDescription(), {}, this);
        add->setObjectName(QStringLiteral("addDescription"));
        v->addWidget(add, 0, Qt::AlignLeading);
    } else {
        v->addWidget(label(s.description(), this));
        AppTextFieldOptions o;
        o.hintText = s.typeHere();
        o.maxLines = 4;
        o.initialValue = f.description.value_or(QString());
        o.onChanged = [this](const QString &text) { editRow([&](FactorDto &r) { r.description = text; }); };
        auto *d = new AppTextField(o, this);
        d->setObjectName(QStringLiteral("descriptionField"));
        v->addWidget(d);
    }

    v->addWidget(label(s.settelmentDuration(), this));
    auto *term = new QHBoxLayout;
    KorvelCalculatorFieldOptions days;
    // The duration reuses the calculator field. Entered values are truncated toward zero, so 2.9
    // becomes 2 and -1.5 becomes -1.
    days.value = double(f.settlementDuration);
    days.showAsDecimal = false;
    days.autoShow = false;
    days.onChanged = [this](std::optional<double> value) {
        if (value)
            editRow([&](FactorDto &r) { r.settlementDuration = qint64(std::trunc(*value)); });
    };
    _duration = new KorvelCalculatorField(days, this);
    _duration->setObjectName(QStringLiteral("durationField"));
    term->addWidget(_duration, 1);
    // The row's current type, defaulting to daily, is drawn filled and the other is drawn
    // outlined. The look is fixed when the form is built, so a new choice shows only once the item
    // is built again, which is why the click also calls rowEdited.
    auto typeButton = [&](SettlementPeriodEnum type, const QString &text) {
        const bool chosen = f.settlementType.value_or(SettlementPeriodEnum::daily) == type;
        AppButtonOptions o;
        o.type = chosen ? ButtonType::filled : ButtonType::outlined;
        auto *b = new AppButton([this, type] {
            editRow([&](FactorDto &r) { r.settlementType = type; });
            _c->rowEdited();
        }, text, o, this);
        b->setObjectName(type == SettlementPeriodEnum::daily ? QStringLiteral("daily") : QStringLiteral("monthly"));
        return b;
    };
    _daily = typeButton(SettlementPeriodEnum::daily, s.day());
    _monthly = typeButton(SettlementPeriodEnum::monthly, s.OnemonthTwo());
    term->addWidget(_daily);
    term->addWidget(_monthly);
    v->addLayout(term);

    auto *buttons = new QHBoxLayout;
    _cancel = AppButton::outlined([this] { if (_onCancel) _onCancel(); }, s.cancel(), {}, this);
    _cancel->setObjectName(QStringLiteral("cancel"));
    _save = AppButton::filled([this] { save(); }, s.save(), {}, this);
    _save->setObjectName(QStringLiteral("save"));
    buttons->addWidget(_cancel, 1);
    buttons->addWidget(_save, 1);
    v->addLayout(buttons);
}

bool FactorListItem::save()
{
    // Pushes the row's amount back into the field so the validator checks what the row actually
    // holds.
    _amount->setValue(row().amount);
    // Both fields are validated before the result is checked, so each shows its own error. A date
    // also needs a value in the row, and an amount that passes the validator but is 0 or negative,
    // such as -5, is still rejected.
    const bool amountOk = _amount->validate();
    const bool dateOk = _date->validate() && row().date.has_value();
    if (!amountOk || !dateOk || row().amount <= 0)
        return false;
    // On success only the editing flag is cleared. The row's values were already written by the
    // fields' callbacks.
    _c->setRowEditing(_key, false);
    return true;
}

void FactorListItem::mouseReleaseEvent(QMouseEvent *event)
{
    // Left clicks count as taps only on a card. A row in edit mode ignores them, so clicks inside
    // its form never toggle or reopen it.
    if (event->button() == Qt::LeftButton && !row().editing && _onTap)
        _onTap();
    QWidget::mouseReleaseEvent(event);
}

void FactorListItem::contextMenuEvent(QContextMenuEvent *event)
{
    // A right click stands in for a long press and opens the row actions. The event is accepted so
    // it does not reach the parent.
    if (!row().editing && _onLongPress)
        _onLongPress();
    event->accept();
}

// ---- FactorsScreen ----

FactorsScreen::FactorsScreen(FactorBaseController *controller, QWidget *parent) : QWidget(parent), _c(controller)
{
    // The app bar lives in _barHolder above the scroll area, so rebuildAppBar can swap it in place
    // without touching the list.
    setObjectName(QStringLiteral("factorsScreen"));
    auto *content = new QWidget;
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    _barHolder = new QWidget(content);
    auto *bh = new QVBoxLayout(_barHolder);
    bh->setContentsMargins(0, 0, 0, 0);
    v->addWidget(_barHolder);
    auto *scroll = new AppScrollArea(content);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *listHost = new QWidget(scroll);
    auto *hostLayout = new QHBoxLayout(listHost);
    auto *column = new QWidget(listHost);
    column->setMaximumWidth(760);
    _list = new QVBoxLayout(column);
    _list->setSpacing(10);
    _list->setContentsMargins(16, 16, 16, 16);
    hostLayout->addStretch();
    hostLayout->addWidget(column, 4);
    hostLayout->addStretch();
    scroll->setWidget(listHost);
    // The page's own background shows through in both looks.
    scroll->viewport()->setAutoFillBackground(false);
    listHost->setAutoFillBackground(false);
    v->addWidget(scroll, 1);
    auto *fabRow = new QHBoxLayout;
    fabRow->setContentsMargins(24, 8, 24, 16);
    auto *fab = kitIconButton(QStringLiteral("add"), [this] { onTapNewFactor(); }, 28);
    fab->setObjectName(QStringLiteral("fab"));
    fabRow->addWidget(fab);
    fabRow->addStretch();
    v->addLayout(fabRow);

    // The hot key ids match the bar buttons' hotKeyId values: "factor_new" adds a row and
    // "save_factor_group" continues to the information step.
    auto *detector = new KeyboardEventDetector(content,
                                               {{QStringLiteral("factor_new"), [this] { onTapNewFactor(); }},
                                                {QStringLiteral("save_factor_group"), [this] { onGoNext(); }}},
                                               this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(detector);

    // A change to the rows rebuilds both the list and the bar, because the bar's count and sum
    // depend on the rows. The constructor then builds both once itself.
    connect(_c, &FactorBaseController::rowsChanged, this, [this] {
        rebuildList();
        rebuildAppBar();
    });
    connect(_c, &FactorBaseController::totalsChanged, this, &FactorsScreen::rebuildAppBar);
    connect(_c, &FactorBaseController::selectionChanged, this, &FactorsScreen::rebuildAppBar);
    rebuildList();
    rebuildAppBar();
}

QString FactorsScreen::titleText() const
{
    const S &s = S::current();
    // In select mode the title is the count plus the selected-items text, for example "3" followed
    // by that text. Otherwise it is the list title.
    return _c->isSelectMode() ? QString::number(_c->selectedCount()) + QLatin1Char(' ') + s.itemsSelected() : s.factorList();
}

QString FactorsScreen::infoText() const
{
    const S &s = S::current();
    // Reads as the count label, " : ", the row count, four spaces, the sum label, then the
    // formatted total and the currency name.
    return s.factorCount() + QStringLiteral(" : ") + QString::number(_c->factorsCount()) + QStringLiteral("    ") + s.sum() +
           QLatin1Char(' ') + FactorGroupRow::amountText(_c->priceSum()) + QLatin1Char(' ') + FactorGroupRow::currencyName();
}

void FactorsScreen::rebuildAppBar()
{
    const S &s = S::current();
    if (_bar) {
        // Out of the holder at once (a button of the old bar may be running this): until it is
        // deleted it would take its height in the holder and push the list down.
        _bar->hide();
        _bar->setParent(nullptr);
        _bar->deleteLater();
    }
    CustomAppBarOptions o;
    o.title = titleText();
    auto *info = AppText::bodyMedium(infoText());
    info->setObjectName(QStringLiteral("info"));
    o.titleActions = {info};
    // The two bar shapes: select mode has a close button on the leading side plus report, delete
    // and select-all. Normal mode has report, sort, new invoice and continue.
    if (_c->isSelectMode()) {
        auto *close = kitIconButton(QStringLiteral("Close"), [this] { _c->setSelectMode(false); }, 20);
        close->setObjectName(QStringLiteral("closeSelectMode"));
        o.leading = close;
        auto *report = AppButton::outlined([this] { openReport(); }, s.report());
        AppButtonOptions red;
        red.type = ButtonType::outlined;
        red.borderColor = redColour();
        red.textStyle = appTheme().textStyle(AppTextEnum::titleSmall).withColor(redColour());
        auto *del = new AppButton([this] { openDeleteManyDialog(); }, s.delete_(), red);
        del->setObjectName(QStringLiteral("deleteSelected"));
        auto *all = new AppCheckBox(_c->isAllSelected(), 22);
        // Select-all flips against the current state: when every row is selected it clears them
        // all, otherwise it selects them all.
        connect(all, &AppCheckBox::clicked, this, [this] { _c->selectAllRows(!_c->isAllSelected()); });
        all->setObjectName(QStringLiteral("selectAll"));
        o.actions = {report, del, all};
    } else {
        auto *report = kitIconButton(QStringLiteral("Report"), [this] { openReport(); }, 22);
        auto *sort = kitIconButton(QStringLiteral("Sort"), [this] { openSortSheet(); }, 22);
        AppButtonOptions nf;
        nf.type = ButtonType::outlined;
        nf.hotKeyId = QStringLiteral("factor_new");
        auto *add = new AppButton([this] { onTapNewFactor(); }, s.newFactor(), nf);
        add->setObjectName(QStringLiteral("newFactor"));
        AppButtonOptions go;
        go.hotKeyId = QStringLiteral("save_factor_group");
        auto *next = new AppButton([this] { onGoNext(); }, s.continueLabel(), go);
        next->setObjectName(QStringLiteral("continue"));
        o.actions = {report, sort, add, next};
    }
    _bar = new CustomAppBar(o, _barHolder);
    _barHolder->layout()->addWidget(_bar);
}

void FactorsScreen::rebuildList()
{
    // Hidden at once: until it is deleted an old item would still paint, and its row may be gone.
    for (FactorListItem *item : std::as_const(_items)) {
        item->hide();
        item->deleteLater();
    }
    _items.clear();
    // Removes every layout entry, including the trailing stretch. The widgets themselves were
    // already scheduled for deletion above.
    while (QLayoutItem *item = _list->takeAt(0))
        delete item;
    // The running position only numbers the object names, factorItem0, factorItem1 and so on.
    int position = 0;
    for (const FactorDto &f : _c->factors()) {
        const quint64 key = f.key;
        auto *item = new FactorListItem(
            _c, key, position++, [this, key] { onTap(key); }, [this, key] { onCancel(key); }, [this, key] { openActions(key); });
        _items.append(item);
        _list->addWidget(item);
    }
    // The trailing stretch keeps the cards packed at the top of the column.
    _list->addStretch();
}

void FactorsScreen::onTapNewFactor()
{
    // The controller refuses a new row when it returns false, and the page then shows the
    // invalid-information toast.
    if (!_c->addNewFactor())
        KorvelToast::showErrorToast(this, S::current().invalidInformation());
}

void FactorsScreen::onGoNext()
{
    // continueError gives a message when the rows cannot move on. It is shown and the page stays.
    if (const auto error = _c->continueError()) {
        KorvelToast::showErrorToast(this, *error);
        return;
    }
    // The last row in the list is taken out of editing before the next step opens.
    _c->setRowEditing(_c->factors().back().key, false);
    if (AppNavigator *nav = AppNavigator::root()) {
        // The controller's type chooses the route: an edit flow pushes the edit step with the
        // group id, and anything else pushes the add step.
        if (auto *edit = qobject_cast<EditFactorController *>(_c))
            nav->pushNamed(QStringLiteral("/editFactorInformation"), {{QStringLiteral("factorGroupId"), edit->factorGroupId()}});
        else
            nav->pushNamed(QStringLiteral("/addFactorInformation"));
    }
}

void FactorsScreen::onTap(quint64 key)
{
    // In select mode a tap toggles the row's selection. Otherwise it opens the row for editing. An
    // unknown key does nothing.
    const FactorDto *row = std::as_const(*_c).rowByKey(key);
    if (!row)
        return;
    if (_c->isSelectMode())
        _c->setRowSelected(key, !row->selected);
    else
        _c->setRowEditing(key, true);
}

void FactorsScreen::onCancel(quint64 key)
{
    if (!std::as_const(*_c).rowByKey(key))
        return;
    // The only row stays open, complete or not: the group needs one invoice.
    if (!_c->cancelFactor(key))
        KorvelToast::showErrorToast(this, S::current().oneFactorRequired());
}

// Pops at once when the controller needs no confirmation. Otherwise the pop waits for "yes" in the
// leave dialog, which shows the controller's text.
void FactorsScreen::onBackClicked()
{
    if (!_c->needsLeaveConfirmation()) {
        if (AppNavigator *nav = AppNavigator::root())
            nav->pop();
        return;
    }
    openLeaveFactorListDialog(this, _c->leaveConfirmationText(), [] {
        if (AppNavigator *nav = AppNavigator::root())
            nav->pop();
    });
}

ModalRoute *FactorsScreen::openActions(quint64 key)
{
    const S &s = S::current();
    const QPointer<FactorsScreen> self(this);
    // The strings object is captured by address when the sheet opens, and the builder runs inside
    // openBottomSheetOrDialog.
    return openBottomSheetOrDialog(this, [self, key, s = &s](QWidget *) -> QWidget * {
        auto *content = new QWidget;
        content->setObjectName(QStringLiteral("factorActions"));
        auto *v = new QVBoxLayout(content);
        auto entry = [&](const QString &text, const QString &name, std::function<void(FactorsScreen *)> action, QColor color = {}) {
            AppButtonOptions o;
            o.type = ButtonType::flat;
            if (color.isValid())
                o.textStyle = appTheme().textStyle(AppTextEnum::titleSmall).withColor(color);
            // Each entry first closes the sheet, then runs its action only if the screen still
            // exists.
            auto *b = new AppButton([content, self, action] {
                if (ModalRoute *r = ModalRoute::of(content))
                    r->close();
                if (self)
                    action(self);
            }, text, o, content);
            b->setObjectName(name);
            v->addWidget(b);
        };
        entry(s->select(), QStringLiteral("select"), [key](FactorsScreen *sc) {
            sc->_c->setSelectMode(true);
            sc->_c->setRowSelected(key, true);
        });
        entry(s->copy(), QStringLiteral("copy"), [key](FactorsScreen *sc) { sc->_c->copyFactor(key); });
        // Edit goes through onTap, so it follows the same select-mode rule as a tap on the card.
        entry(s->edit(), QStringLiteral("edit"), [key](FactorsScreen *sc) { sc->onTap(key); });
        // Delete is the only entry given a colour. The others keep the theme's default text style.
        entry(s->delete_(), QStringLiteral("delete"), [key](FactorsScreen *sc) { sc->openDeleteFactorDialog(key); }, redColour());
        return content;
    });
}

// A delete confirmation: a centred title and body, a red "yes" that closes the dialog and then
// runs onYes, and "cancel".
static ModalRoute *openDeleteConfirm(QWidget *context, const QString &objectName, const QString &titleText,
                                     const QString &bodyText, std::function<void()> onYes)
{
    const S &s = S::current();
    auto *content = new QWidget;
    content->setObjectName(objectName);
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(20, 20, 20, 12);
    AppTextOptions center;
    center.textAlign = Qt::AlignCenter;
    center.maxLines = 10;
    auto *title = AppText::titleMedium(titleText, center, content);
    title->setObjectName(QStringLiteral("title"));
    v->addWidget(title);
    auto *body = AppText::bodyMedium(bodyText, center, content);
    body->setObjectName(QStringLiteral("body"));
    v->addWidget(body);
    auto *h = new QHBoxLayout;
    AppButtonOptions red;
    red.backgroundColor = redColour();
    // The dialog closes before onYes runs, so anything onYes changes happens after the dialog is
    // gone.
    auto *yes = new AppButton([content, onYes = std::move(onYes)] {
        if (ModalRoute *r = ModalRoute::of(content))
            r->close();
        onYes();
    }, s.yes(), red, content);
    yes->setObjectName(QStringLiteral("yes"));
    auto *no = AppButton::outlined([content] {
        if (ModalRoute *r = ModalRoute::of(content))
            r->close();
    }, s.cancel(), {}, content);
    h->addWidget(yes, 1);
    h->addWidget(no, 1);
    v->addLayout(h);
    return openAppDialog(content, context);
}

ModalRoute *FactorsScreen::openDeleteFactorDialog(quint64 key)
{
    const FactorDto *found = std::as_const(*_c).rowByKey(key);
    if (!found)
        return nullptr;
    const S &s = S::current();
    // The row is copied now, so the dialog text is built from its values at opening time. Only the
    // key is used when the user confirms.
    const FactorDto row = *found;
    // A row without a date leaves the date part of the message empty.
    const QString date = row.date ? DateTimeUtils::getDateFormatWithoutDay(JalaliDate::fromLocalDateTime(*row.date)) : QString();
    const QPointer<FactorsScreen> self(this);
    return openDeleteConfirm(
        this, QStringLiteral("deleteFactorDialog"), s.deleteFactor(),
        s.sureToDeleteFactorWithPriceAndcurrencyAndDate(FactorGroupRow::amountText(row.amount), FactorGroupRow::currencyName(), date),
        [self, key] {
            // The row the dialog was opened for, not the first row equal to it.
            if (self)
                self->_c->removeFactor(key);
        });
}

ModalRoute *FactorsScreen::openDeleteManyDialog()
{
    const S &s = S::current();
    // The count in the text is taken when the dialog opens. The confirmation removes whatever rows
    // are selected at that moment.
    const int count = _c->selectedCount();
    const QPointer<FactorsScreen> self(this);
    return openDeleteConfirm(this, QStringLiteral("deleteManyFactorDialog"), s.deleteFactorWithCount(count),
                             s.sureToDeleteFactorsWithCount(count), [self] {
                                 if (self)
                                     self->_c->removeSelectedRows();
                             });
}

ModalRoute *FactorsScreen::openSortSheet()
{
    const QPointer<FactorsScreen> self(this);
    // Tapping a sort type or direction writes it to the controller at once and refreshes the radio
    // marks. The rows themselves are reordered only by Submit, through sortFactors.
    return openBottomSheetOrDialog(this, [self](QWidget *) -> QWidget * {
        const S &s = S::current();
        auto *content = new QWidget;
        content->setObjectName(QStringLiteral("factorSortSheet"));
        auto *v = new QVBoxLayout(content);
        v->setContentsMargins(20, 16, 20, 16);
        v->addWidget(AppText::titleLarge(s.sort(), {}, content));
        v->addWidget(AppText::titleSmall(s.sortBasedOn(), {}, content));
        auto *types = new QHBoxLayout;
        QList<AppButton *> typeButtons, dirButtons;
        // Sets the button's text and switches the radio mark found among its children.
        auto mark = [](AppButton *b, bool on, const QString &text) {
            b->setLabel(text);
            if (auto *radio = b->findChild<AppRadioMark *>())
                radio->setOn(on);
        };
        for (ListSortType t : {ListSortType::price, ListSortType::date}) {
            const QString text = t == ListSortType::price ? s.price() : s.date();
            AppButtonOptions o;
            o.type = ButtonType::outlined;
            o.startIcon = new AppRadioMark();
            auto *b = new AppButton({}, text, o, content);
            b->setObjectName(t == ListSortType::price ? QStringLiteral("byPrice") : QStringLiteral("byDate"));
            typeButtons << b;
            types->addWidget(b, 1);
        }
        v->addLayout(types);
        v->addWidget(AppText::titleSmall(s.typeOfSort(), {}, content));
        auto *dirs = new QHBoxLayout;
        for (bool asc : {true, false}) {
            AppButtonOptions o;
            o.type = ButtonType::outlined;
            o.startIcon = new AppRadioMark();
            auto *b = new AppButton({}, asc ? s.Acsending() : s.Decsending(), o, content);
            b->setObjectName(asc ? QStringLiteral("ascending") : QStringLiteral("descending"));
            dirButtons << b;
            dirs->addWidget(b, 1);
        }
        v->addLayout(dirs);
        // Reads the current sort state back from the controller, so the marks always match it. It
        // does nothing once the screen is gone.
        auto refresh = [self, typeButtons, dirButtons, mark]() {
            const S &s = S::current();
            if (!self)
                return;
            mark(typeButtons[0], self->_c->sortType() == ListSortType::price, s.price());
            mark(typeButtons[1], self->_c->sortType() == ListSortType::date, s.date());
            mark(dirButtons[0], self->_c->isAscending(), s.Acsending());
            mark(dirButtons[1], !self->_c->isAscending(), s.Decsending());
        };
        // Index 0 is price and index 1 is date, following the order of the loop that built the
        // buttons.
        typeButtons[0]->setAction([self, refresh] { if (self) { self->_c->setSortType(ListSortType::price); refresh(); } });
        typeButtons[1]->setAction([self, refresh] { if (self) { self->_c->setSortType(ListSortType::date); refresh(); } });
        dirButtons[0]->setAction([self, refresh] { if (self) { self->_c->setAscending(true); refresh(); } });
        dirButtons[1]->setAction([self, refresh] { if (self) { self->_c->setAscending(false); refresh(); } });
        refresh();
        auto *submit = AppButton::filled([content, self] {
            if (ModalRoute *r = ModalRoute::of(content))
                r->close();
            if (self)
                self->_c->sortFactors();
        }, s.submitChanges(), {}, content);
        submit->setObjectName(QStringLiteral("submit"));
        v->addWidget(submit);
        return content;
    });
}

ModalRoute *FactorsScreen::openReport()
{
    // The report is recomputed first so listReport reflects the current rows when the dialog shows
    // it.
    _c->factorsReport();
    return openAppDialog(new ListReportWidget(_c->listReport(), S::current().factorsReport()), this);
}

} // namespace korvel
