/*
 * Builds the read-only date field and the sheet it opens. The field keeps the date reached in
 * _selected and its visible text in a DateTextController, which it also lends to the typing page.
 * A click or Enter starts a delayed openNow, which opens a modal route whose factory builds
 * AppDatePickerSheet. The sheet's pages and Select today report dates back through takeDate, and
 * every way out goes through the route's closed signal into closed(), which writes the text and
 * calls onChanged. The sheet restores the last tab from the global preference through setTab and
 * stores it back there.
 */
#include "_zv_shared/date_picker/app_date_picker.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "global/korvel_global.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/svg_icon.h"
#include "generated/l10n.h"

namespace korvel {

namespace {

// Enter on the main keyboard or on the keypad; used only by the sheet's event handler.
bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// One tab of the sheet's tab bar; the selected one is a rounded box of the primary colour at 10 %
// opacity with a primary-coloured border.
class DateTabButton : public QAbstractButton {
public:
    // No focus policy, so a tab never takes the keyboard from the sheet or the typing field, and
    // Enter and Escape keep reaching the sheet.
    DateTabButton(const QString &text, QWidget *parent) : QAbstractButton(parent)
    {
        setText(text);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(32);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &t = appTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            QColor fill = t.colors().primaryColor;
            fill.setAlphaF(0.1);
            QPainterPath path;
            // The half-pixel inset keeps the antialiased one-pixel border inside the widget rect,
            // so its edges are not clipped.
            path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
            p.fillPath(path, fill);
            p.setPen(t.colors().primaryColor);
            p.drawPath(path);
        }
        const TextStyle style = t.textStyle(AppTextEnum::labelLarge);
        p.setFont(style.font(t.appFont()));
        p.setPen(isChecked() ? t.colors().primaryColor : t.colors().textSecondaryColor);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// Rounded background behind the three tabs. An invalid colour (the option left unset) falls back
// to the theme's surface colour at each paint, so a theme switch is followed.
class TabBarPanel : public QWidget {
public:
    TabBarPanel(QColor fill, QWidget *parent) : QWidget(parent), _fill(fill) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        p.fillPath(path, _fill.isValid() ? _fill : appTheme().colors().surfaceColor);
    }

private:
    QColor _fill;
};

} // namespace

void AppDatePickerController::openDatePicker()
{
    // _field is a QPointer, so a field destroyed after bind counts as unbound here.
    if (!_field) {
        qDebug() << "AppDatePickerController: no date field is bound to this controller";
        return;
    }
    _field->openDatePicker();
}

AppDatePicker::AppDatePicker(AppDatePickerOptions options, QWidget *parent)
    : TapFieldFrame(parent), _options(std::move(options))
{
    // A valid initial date counts as chosen and is shown at once. Otherwise _selected holds now
    // only as a placeholder, and the label shows the hint until a close commits a date.
    if (_options.initialDate && _options.initialDate->isValid()) {
        _selected = PickerDate::fromLocalDateTime(*_options.initialDate, true);
        _chosen = true;
    } else {
        _selected = PickerDate::now(true);
    }
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto *box = new QWidget(this);
    box->setFixedHeight(fieldHeight);
    // Clicks pass through the label row to the TapFieldFrame underneath, which opens the picker
    // through openFromTap.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(16, 0, 12, 0);
    AppTextOptions labelOptions;
    labelOptions.type = AppTextEnum::titleSmall;
    labelOptions.maxLines = 1;
    _label = new AppText(QString(), labelOptions, box);
    _label->setObjectName(QStringLiteral("dateText"));
    row->addWidget(_label, 1, Qt::AlignVCenter);
    // "Forward" points along the reading direction: to the left in Persian.
    const bool rtl = QApplication::layoutDirection() == Qt::RightToLeft;
    _arrow = new SvgIcon(rtl ? QStringLiteral("arrow_back") : QStringLiteral("arrow_forward"), 17, QColor(), false, box);
    row->addWidget(_arrow, 0, Qt::AlignVCenter);
    v->addWidget(box);
    TextStyle errStyle = appTheme().textStyle(AppTextEnum::bodySmall)
                             .withColor(_options.errorColor.isValid() ? _options.errorColor : appTheme().colors().errorColor);
    errStyle.ellipsis = true;
    AppTextOptions errorOptions;
    errorOptions.style = errStyle;
    errorOptions.maxLines = 1;
    _errorLine = new AppText(QString(), errorOptions, this);
    // The fixed height reserves the error line even when it is empty, so a message appearing does
    // not shift the rest of the form.
    _errorLine->setFixedHeight(errorLineHeight);
    v->addWidget(_errorLine);
    if (_chosen)
        _text.setText(_selected.fullText(_options.locale));
    // The text set just above came before this connection, so refreshText is called once by hand
    // on the next line.
    connect(&_text, &DateTextController::textChanged, this, [this] { refreshText(); });
    refreshText();
}

void AppDatePicker::refreshText()
{
    const AppTheme &t = appTheme();
    // Empty text means no date has been committed yet, so the hint is shown in the primary colour
    // instead.
    if (_text.text().isEmpty()) {
        _label->setStyle(t.textStyle(AppTextEnum::titleSmall).withColor(t.colors().primaryColor));
        _label->setText(_options.hintText);
    } else {
        _label->setStyle(t.textStyle(AppTextEnum::titleSmall));
        _label->setText(_text.text());
    }
    update();
}

bool AppDatePicker::validate()
{
    // With no validator there is never a message, so validate returns true. The error line is
    // rewritten and repainted only when the message differs from the one on show.
    const std::optional<QString> message = _options.validator ? _options.validator(_text.text()) : std::nullopt;
    const QString shown = message.value_or(QString());
    if (shown != _errorText) {
        _errorText = shown;
        _errorLine->setText(shown);
        update();
    }
    return !message;
}

QColor AppDatePicker::restingBorderColor() const { return appTheme().dividerColor(); }

void AppDatePicker::keyReleaseEvent(QKeyEvent *e)
{
    // Every Enter event opens the picker; the opening guard keeps it to one sheet.
    if (isEnterKey(e->key())) {
        openDatePicker();
        e->accept();
        return;
    }
    QWidget::keyReleaseEvent(e);
}

void AppDatePicker::openDatePicker()
{
    // _opening covers the 200 ms before the route exists, and _route covers the time it is open.
    // Together they keep repeated clicks or Enter presses to one sheet.
    if (_opening || _route)
        return;
    _opening = true;
    clearFocus();
    // The timer's context already drops the call if the field is destroyed; self is checked again
    // before openNow runs.
    QPointer<AppDatePicker> self(this);
    QTimer::singleShot(openDelayMs, this, [self] {
        if (self)
            self->openNow();
    });
}

void AppDatePicker::setOpenOn(const std::optional<QDateTime> &date)
{
    // An invalid date is stored as none, so openNow and closed fall back to now.
    _options.openOn = date && date->isValid() ? date : std::nullopt;
}

void AppDatePicker::openNow()
{
    // Cleared first, so that if the route fails to open, a later click can try again.
    _opening = false;
    if (!_chosen) {
        // No date yet: the sheet starts on the caller's suggestion, else on now.
        _selected = _options.openOn ? PickerDate::fromLocalDateTime(*_options.openOn, true) : PickerDate::now(true);
    }
    SheetOrDialogOptions o;
    // Only the height is bounded; the width is left to the route.
    o.boxConstraints = QSize(QWIDGETSIZE_MAX, sheetMaxHeight);
    _route = openBottomSheetOrDialog(this, [this](QWidget *parent) {
        auto *sheet = new AppDatePickerSheet(this, parent);
        // The factory runs inside openBottomSheetOrDialog. _sheet is a QPointer, so it empties
        // itself if the sheet is destroyed.
        _sheet = sheet;
        return sheet;
    }, o);
    if (_route)
        connect(_route, &ModalRoute::closed, this, [this] { closed(); });
}

void AppDatePicker::requestClose()
{
    // Closing the route emits closed, which commits the date. With no route open this does
    // nothing.
    if (_route)
        _route->close();
}

void AppDatePicker::takeDate(const PickerDate &date, bool updateText)
{
    _selected = date;
    _chosen = true;
    // The typing page passes false because it edits _text itself through the shared controller;
    // rewriting it with the full text would replace what is being typed.
    if (updateText)
        _text.setText(date.fullText(_options.locale));
}

void AppDatePicker::closed()
{
    _route = nullptr;
    _sheet = nullptr;
    // Every way out commits the date the sheet was showing; with no choice made that is where it
    // started (the suggestion, or now).
    if (!_chosen && !_options.openOn)
        _selected = PickerDate::now(true);
    // From here on, openNow no longer resets _selected, so later openings start on the committed
    // date instead of the suggestion.
    _chosen = true;
    _text.setText(_selected.fullText(_options.locale));
    if (_options.onChanged)
        _options.onChanged(_selected.toLocalDateTime());
}

// ---- sheet ----

AppDatePickerSheet::AppDatePickerSheet(AppDatePicker *field, QWidget *parent) : QWidget(parent), _field(field)
{
    setObjectName(QStringLiteral("datePickerSheet"));
    setFocusPolicy(Qt::StrongFocus);
    const AppTheme &t = appTheme();
    const S &s = S::current();
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 16, 0, 16);
    AppTextOptions centred;
    centred.textAlign = Qt::AlignHCenter;
    const QString title = field->options().title;
    // An empty title option falls back to the cheque-date text.
    auto *titleText = AppText::titleMedium(title.isEmpty() ? s.chequeDate() : title, centred, this);
    titleText->setObjectName(QStringLiteral("sheetTitle"));
    v->addWidget(titleText);

    auto *panel = new QWidget(this);
    panel->setFixedHeight(450);
    auto *pv = new QVBoxLayout(panel);
    pv->setContentsMargins(24, 24, 24, 0);
    auto *bar = new TabBarPanel(field->options().backgroundColor, panel);
    bar->setFixedHeight(40);
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(4, 4, 4, 4);
    // This order fixes the tab index used everywhere: 0 is the day list, 1 the wheels, 2 typing.
    // _pages, _tabs and the stored preference all follow it.
    const QString names[3] = {s.dayBased(), s.selectable(), s.typable()};
    for (int i = 0; i < 3; ++i) {
        auto *b = new DateTabButton(names[i], bar);
        b->setObjectName(QStringLiteral("tab%1").arg(i));
        // A click also refocuses, so switching to the typing tab puts the caret in its field with
        // the date selected.
        connect(b, &QAbstractButton::clicked, this, [this, i] {
            setTab(i);
            focusPage();
        });
        _tabs[i] = b;
        bl->addWidget(b, 1);
    }
    pv->addWidget(bar);

    _stack = new QStackedWidget(panel);
    const bool jalali = field->isJalali();
    // The start date is converted into the field's calendar (Jalali for "fa") before the pages are
    // built, so all three open on the same day.
    const PickerDate start = field->selectedDate().inCalendar(jalali);
    _pages[0] = new DayBasedPickerWidget([this](const PickerDate &d) { _field->takeDate(d, true); }, start,
                                         field->options().locale, _stack);
    _pages[1] = new SelectableBasedPickerWidget(
        [this](const PickerDate &d) { _field->takeDate(d, true); }, start,
        jalali ? SelectableBasedPickerWidget::jalaliCalendar() : SelectableBasedPickerWidget::gregorianCalendar(), _stack);
    // The typing page gets the field's own text controller, so what is typed becomes the field's
    // text directly.
    _pages[2] = new TypeBasedPicker([this](const PickerDate &d) { _field->takeDate(d, false); },
                                    field->textController(), jalali, _stack);
    for (QWidget *page : _pages)
        _stack->addWidget(page);
    pv->addWidget(_stack, 1);

    AppButtonOptions todayOptions;
    todayOptions.textStyle = t.textStyle(AppTextEnum::titleSmall).withColor(t.colors().primaryColor);
    auto *today = AppButton::flat([this] {
        // Today is taken in the field's calendar and the route is closed; closed() then commits it
        // like any other date.
        _field->takeDate(PickerDate::now(_field->isJalali()), true);
        _field->requestClose();
    }, s.selectTodayDate(), todayOptions, panel);
    today->setObjectName(QStringLiteral("selectToday"));
    _today = today;
    pv->addWidget(today);
    auto *accept = AppButton::filled([this] { this->accept(); }, s.accept(), {}, panel);
    accept->setObjectName(QStringLiteral("accept"));
    _accept = accept;
    pv->addWidget(accept);
    v->addWidget(panel);

    // Restores the tab last used on any date field. setTab clamps a stored value that is out of
    // range.
    setTab(KorvelGlobal::typeDatePicker());
    // After the route has given the keyboard to its content: hand it on to the page.
    QTimer::singleShot(0, this, [this] { focusPage(); });
}

void AppDatePickerSheet::focusPage(bool fresh)
{
    // Pages 0 and 1 leave the keyboard with the sheet itself.
    if (_tab == 2) {
        auto *typed = static_cast<TypeBasedPicker *>(_pages[2]);
        typed->refresh();
        QLineEdit *line = typed->field()->lineEdit();
        line->setFocus(Qt::OtherFocusReason);
        // The first keys replace the date shown instead of joining it.
        if (fresh)
            line->selectAll();
    } else {
        setFocus(Qt::OtherFocusReason);
    }
}

bool AppDatePickerSheet::accept()
{
    // Only the typing tab can refuse; on the other tabs Accept always closes.
    if (_tab == 2 && !static_cast<TypeBasedPicker *>(_pages[2])->confirm()) {
        // Refused: the user goes on typing where they were.
        focusPage(false);
        return false;
    }
    _field->requestClose();
    return true;
}

void AppDatePickerSheet::setTab(int index)
{
    // For example, a stored 5 becomes 2 and a stored -1 becomes 0.
    index = std::clamp(index, 0, 2);
    const bool changed = index != _tab;
    _tab = index;
    _stack->setCurrentIndex(index);
    for (int i = 0; i < 3; ++i)
        static_cast<QAbstractButton *>(_tabs[i])->setChecked(i == index);
    // The preference is also written when the tab stays the same but the stored value differs, so
    // it ends equal to the tab on show. At construction _tab is 1, so a stored 5 opens tab 2,
    // counts as changed and writes 2, while a stored 1 writes nothing.
    if (changed || KorvelGlobal::typeDatePicker() != index)
        KorvelGlobal::setTypeDatePicker(index);
}

bool AppDatePickerSheet::event(QEvent *e)
{
    // Any Enter event inside the sheet closes it like Accept.
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease || e->type() == QEvent::ShortcutOverride) {
        auto *ke = static_cast<QKeyEvent *>(e);
        if (isEnter(ke->key()) && e->type() != QEvent::ShortcutOverride) {
            // A release or repeat closes nothing the press refused.
            if (e->type() == QEvent::KeyPress && !ke->isAutoRepeat())
                accept();
            // Release and auto-repeat events are consumed as well, so no Enter event goes on to
            // the sheet's parents; only a fresh press calls accept.
            return true;
        }
    }
    return QWidget::event(e);
}

void AppDatePickerSheet::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        // Like a tap outside: the date reached is committed.
        _field->requestClose();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

} // namespace korvel
