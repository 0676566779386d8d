/*
 * Builds the three date picker tabs, and each one passes the date it picks to its OnPickerDate
 * callback. The day tab keeps a vector of consecutive PickerDate values behind one WheelView. When
 * the centre nears either end, it grows that vector by initialSpan days, after the current event
 * has finished. The wheels tab keeps year, month and day as ints, with one WheelView for each, and
 * leaves month lengths, labels and the reported date to the Calendar functions. The typed tab
 * turns keystrokes into digits and slashes, copies the text into a shared DateTextController, and
 * reports a date from its validator whenever the text parses to a real day.
 */
#include "_zv_shared/date_picker/date_picker_tabs.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include "utils/jalali_date.h"
#include "_zv_shared/date_picker/wheel_view.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "_zv_shared/validation/form_validation_utils.h"
#include "generated/l10n.h"

namespace korvel {

// ---- day list ----

DayBasedPickerWidget::DayBasedPickerWidget(OnPickerDate onChanged, std::optional<PickerDate> initialDate,
                                           const QString &language, QWidget *parent)
    : QWidget(parent), _onChanged(std::move(onChanged)), _language(language)
{
    // With no starting day the list centres on today in the Jalali calendar. addDays keeps the
    // calendar and time of day, so every entry shares those of start.
    const PickerDate start = initialDate ? *initialDate : PickerDate::now(true);
    _days.reserve(2 * initialSpan + 1);
    // Fills 2*initialSpan+1 days with start at index initialSpan. With 100, index 0 is start minus
    // 100 days, index 100 is start and index 200 is start plus 100.
    for (int i = -initialSpan; i <= initialSpan; ++i)
        _days.push_back(start.addDays(i));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _wheel = new WheelView(this);
    _wheel->setObjectName(QStringLiteral("dayWheel"));
    _wheel->setItemCount(int(_days.size()));
    // The provider is asked once per painted row. An index outside _days gives an empty label
    // instead of reading past the vector.
    _wheel->setLabelProvider([this](int i) {
        return i >= 0 && i < int(_days.size()) ? _days[size_t(i)].fullText(_language) : QString();
    });
    // The jump is silent, and onIndexChanged is installed only after it, so the opening day is not
    // reported as a change.
    _wheel->jumpTo(initialSpan, true);
    _wheel->onIndexChanged = [this](int i) { indexChanged(i); };
    layout->addWidget(_wheel);
}

// Relies on the wheel's index staying inside _days. Calling setItemCount after every extension
// keeps the two the same length.
PickerDate DayBasedPickerWidget::centreDay() const { return _days[size_t(_wheel->currentIndex())]; }

void DayBasedPickerWidget::indexChanged(int index)
{
    // An index outside the list (for example while the count is being changed) is dropped before
    // anything is reported.
    if (index < 0 || index >= int(_days.size()))
        return;
    // Every day landed on is reported first, even while an extension is already queued.
    if (_onChanged)
        _onChanged(_days[size_t(index)]);
    // At most one extension is queued at a time. extendAtStart or extendAtEnd clears the flag when
    // it has run.
    if (_isExtending)
        return;
    const int n = int(_days.size());
    // With 201 days and extendWithin 5, index 196 or later counts as the end and index 5 or
    // earlier as the start. atEnd wins when both would hold, which only happens in a very short
    // list.
    const bool atEnd = index >= n - extendWithin;
    const bool atStart = !atEnd && index <= extendWithin;
    if (!atEnd && !atStart)
        return;
    _isExtending = true;
    QPointer<DayBasedPickerWidget> self(this);
    // Growing waits for the event loop, so the vector and the wheel are not changed inside the
    // wheel's own index callback. The QPointer drops the call if the widget has been destroyed in
    // the meantime.
    QTimer::singleShot(0, this, [self, atEnd] {
        if (!self)
            return;
        if (atEnd)
            self->extendAtEnd();
        else
            self->extendAtStart();
    });
}

void DayBasedPickerWidget::extendAtStart()
{
    std::vector<PickerDate> earlier;
    earlier.reserve(initialSpan);
    // Builds the new days oldest first. i runs from initialSpan down to 1, giving front-100 up to
    // front-1, so the inserted block is in date order.
    for (int i = initialSpan; i >= 1; --i)
        earlier.push_back(_days.front().addDays(-i));
    _days.insert(_days.begin(), earlier.begin(), earlier.end());
    // The count must grow before the shift, because WheelView clamps its position to the item
    // count. Shifting by initialSpan then moves the position onto the same day without reporting
    // it.
    _wheel->setItemCount(int(_days.size()));
    // The same day stays under the centre.
    _wheel->shiftForInsertedItems(initialSpan);
    // Clearing the flag lets the next approach to either end queue another extension.
    _isExtending = false;
}

void DayBasedPickerWidget::extendAtEnd()
{
    // Copied, not referenced: push_back may reallocate the vector, which would invalidate a
    // reference to back().
    const PickerDate last = _days.back();
    for (int i = 1; i <= initialSpan; ++i)
        _days.push_back(last.addDays(i));
    // Appending leaves every existing index where it was, so only the count changes and no shift
    // is needed.
    _wheel->setItemCount(int(_days.size()));
    _isExtending = false;
}

// ---- wheels ----

SelectableBasedPickerWidget::Calendar SelectableBasedPickerWidget::jalaliCalendar()
{
    // The year wheel covers minYear to maxYear inclusive. dateFactory builds its date at midnight
    // without checking the day, so the widget must keep the day within the month.
    Calendar c;
    c.minYear = 1320;
    c.maxYear = 1450;
    c.monthLength = [](int y, int m) { return PickerDate::monthLength(true, y, m); };
    c.dateFactory = [](int y, int m, int d) { return PickerDate{true, y, m, d, QTime(0, 0)}; };
    c.monthNames = {"فروردین", "اردیبهشت", "خرداد", "تیر", "مرداد", "شهریور",
                    "مهر", "آبان", "آذر", "دی", "بهمن", "اسفند"};
    return c;
}

// Same shape as the Jalali calendar, with Gregorian month lengths and dates built in the Gregorian
// calendar.
SelectableBasedPickerWidget::Calendar SelectableBasedPickerWidget::gregorianCalendar()
{
    Calendar c;
    c.minYear = 1940;
    c.maxYear = 2050;
    c.monthLength = [](int y, int m) { return PickerDate::monthLength(false, y, m); };
    c.dateFactory = [](int y, int m, int d) { return PickerDate{false, y, m, d, QTime(0, 0)}; };
    c.monthNames = {"January", "February", "March", "April", "May", "June",
                    "July", "August", "September", "October", "November", "December"};
    return c;
}

SelectableBasedPickerWidget::SelectableBasedPickerWidget(OnPickerDate onChanged, PickerDate initialDate,
                                                         Calendar calendar, QWidget *parent)
    : QWidget(parent), _onChanged(std::move(onChanged)), _cal(std::move(calendar)),
      _year(initialDate.year), _month(initialDate.month), _day(initialDate.day)
{
    // Without caller-supplied dayLabels, the labels are the numbers 1 up to the month's length,
    // built afresh on each call. The lambda captures a copy of monthLength, not this.
    if (!_cal.dayLabels) {
        auto length = _cal.monthLength;
        _cal.dayLabels = [length](int y, int m) {
            QStringList out;
            for (int d = 1; d <= length(y, m); ++d)
                out << QString::number(d);
            return out;
        };
    }
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    _dayWheel = new WheelView(this);
    _monthWheel = new WheelView(this);
    _yearWheel = new WheelView(this);
    _dayWheel->setObjectName(QStringLiteral("dayWheel"));
    _monthWheel->setObjectName(QStringLiteral("monthWheel"));
    _yearWheel->setObjectName(QStringLiteral("yearWheel"));
    for (WheelView *w : {_dayWheel, _monthWheel, _yearWheel})
        row->addWidget(w, 1);

    const QStringList days = _cal.dayLabels(_year, _month);
    _dayWheel->setItemCount(int(days.size()));
    // Labels are looked up from the current _year and _month on every paint, so the same provider
    // shows the new month's days after clampDay.
    _dayWheel->setLabelProvider([this](int i) {
        const QStringList labels = _cal.dayLabels(_year, _month);
        return i < labels.size() ? labels[i] : QString();
    });
    _monthWheel->setItemCount(12);
    _monthWheel->setLabelProvider([this](int i) { return _cal.monthNames.value(i); });
    // Year index i stands for minYear + i. For the Jalali range 1320 to 1450 that is 131 items.
    _yearWheel->setItemCount(_cal.maxYear - _cal.minYear + 1);
    _yearWheel->setLabelProvider([this](int i) { return QString::number(_cal.minYear + i); });
    // Wheel indices are zero-based, while day and month are one-based. The silent jumps keep the
    // initial date from being reported.
    _dayWheel->jumpTo(_day - 1, true);
    _monthWheel->jumpTo(_month - 1, true);
    _yearWheel->jumpTo(_year - _cal.minYear, true);

    _dayWheel->onIndexChanged = [this](int i) {
        _day = i + 1;
        report();
    };
    // A month or year change can leave _day past the new month's end, so clampDay runs before the
    // date is reported.
    _monthWheel->onIndexChanged = [this](int i) {
        _month = i + 1;
        clampDay();
        report();
    };
    _yearWheel->onIndexChanged = [this](int i) {
        _year = _cal.minYear + i;
        clampDay();
        report();
    };
}

// A month or year change pulls the day back to the last day of the new month when needed.
void SelectableBasedPickerWidget::clampDay()
{
    // Shrinking the count can already pull the day wheel back, and its callback then sets _day and
    // reports. The check below only acts if _day is still past n. Example: moving from the 31st to
    // a 30-day month gives n = 30, and the day ends as the 30th.
    const int n = _cal.monthLength(_year, _month);
    _dayWheel->setItemCount(n);
    if (_day > n) {
        _day = n;
        _dayWheel->jumpTo(n - 1, true);
    }
    // Repaints so the visible labels follow the new month even when the count is unchanged.
    _dayWheel->update();
}

void SelectableBasedPickerWidget::report()
{
    // With no listener, no date is built.
    if (_onChanged)
        _onChanged(_cal.dateFactory(_year, _month, _day));
}

// ---- typed entry ----

QString ShamsiDateInputFormatter::formatEditUpdate(const QString &, const QString &newValue)
{
    // Takes only the first run of ASCII digits in the new value, cut to eight; the old value is
    // not used. Slashes go after the 4th and 6th digits: 14030517 becomes 1403/05/17, 14030
    // becomes 1403/0, and six digits end in a slash.
    static const QRegularExpression digitsOnly(QStringLiteral("[0-9]+"));
    const QRegularExpressionMatch m = digitsOnly.match(newValue);
    const QString digits = m.hasMatch() ? m.captured(0).left(8) : QString();
    QString out;
    for (int i = 0; i < digits.size(); ++i) {
        out += digits[i];
        if (i == 3 || i == 5)
            out += QLatin1Char('/');
    }
    return out;
}

TypeBasedPicker::TypeBasedPicker(OnPickerDate onChanged, DateTextController *controller, bool jalali, QWidget *parent)
    : QWidget(parent), _onChanged(std::move(onChanged)), _controller(controller), _jalali(jalali)
{
    auto *v = new QVBoxLayout(this);
    v->addStretch(1);
    AppTextOptions centred;
    centred.textAlign = Qt::AlignHCenter;
    v->addWidget(new AppText(S::current().enterDate(), centred, this));
    v->addSpacing(16);
    AppTextFieldOptions o;
    o.hintText = QStringLiteral("--/--/----");
    o.keyboardType = Qt::ImhDigitsOnly;
    o.textAlign = Qt::AlignHCenter;
    o.showClearIcon = true;
    // The field calls validate whenever it checks its text, and validate is also where a valid
    // date is reported.
    o.validator = [this](const QString &text) { return validate(text); };
    _field = new AppTextField(o, this);
    _field->setObjectName(QStringLiteral("typedDate"));
    // Starts from the shared controller's text, not from any date passed to the picker.
    _field->setText(_controller->text());
    v->addWidget(_field);
    v->addStretch(1);

    QLineEdit *line = _field->lineEdit();
    // Every user edit is first cut to ASCII digits, then formatted, then validated.
    connect(line, &QLineEdit::textEdited, this, [this, line](const QString &edited) {
        // Any keystroke marks the tab as edited. From then on refresh no longer overwrites the
        // field, and confirm validates instead of accepting the opening text.
        _edited = true;
        // Slashes the user types or deletes are dropped with every other non-digit, so the slashes
        // are always rebuilt from the digits alone.
        QString filtered;
        for (QChar ch : edited)
            if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
                filtered += ch;
        const QString formatted = ShamsiDateInputFormatter::formatEditUpdate(_controller->text(), filtered);
        // The field is rewritten only when formatting changed the text. The cursor then goes to
        // the end, because inserted slashes shift positions.
        if (formatted != line->text()) {
            _field->setText(formatted);
            line->setCursorPosition(int(formatted.size()));
        }
        // The controller is updated after the field, so listeners on its textChanged see the
        // formatted text.
        _controller->setText(formatted);
        // Validation runs on every edit, so a complete valid date is reported as soon as its last
        // digit is typed.
        _field->validate();
    });
    connect(_field, &AppTextField::textChanged, this, [this](const QString &text) {
        // The clear icon empties the text: no message, nothing reported.
        if (text.isEmpty() && !_refreshing) {
            // Skipped while refresh writes the field, so showing an empty shared text does not
            // count as typing.
            _edited = true;
            _controller->setText(QString());
            _field->validate();
        }
    });
}

void TypeBasedPicker::refresh()
{
    // Once the user has typed here, the tab keeps their text even if the shared text changes.
    if (_edited)
        return;
    _refreshing = true;
    _field->setText(_controller->text());
    _refreshing = false;
}

bool TypeBasedPicker::confirm()
{
    const QString text = _field->text();
    // An untouched, non-empty opening text is accepted without validation. An untouched empty
    // field falls through and gets the required message.
    if (!_edited && !text.isEmpty())
        return true;
    // The flag makes validate treat an empty text as an error, not as no message.
    _confirming = true;
    const bool ok = _field->validate();
    _confirming = false;
    // Emptiness is checked again here, so confirm never accepts an empty field whatever the
    // validator returned.
    return ok && !text.isEmpty();
}

std::optional<QString> TypeBasedPicker::validate(const QString &text)
{
    // Outside confirm, an empty field shows no message and reports nothing.
    if (text.isEmpty())
        return _confirming ? FormValidationUtils::required().validate(text) : std::nullopt;
    // Needs exactly two slashes: 1403/05 fails here, and 1403/05/ splits into three parts whose
    // empty day fails toInt below.
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return S::current().dateIsNotCorrect();
    bool okY = false, okM = false, okD = false;
    const int y = parts[0].toInt(&okY), m = parts[1].toInt(&okM), d = parts[2].toInt(&okD);
    if (!okY || !okM || !okD)
        return S::current().dateIsNotCorrect();
    // make refuses a year outside 1 to 9999, a month outside 1 to 12, or a day past the month's
    // length in this tab's calendar.
    const auto date = PickerDate::make(_jalali, y, m, d);
    if (!date)
        return S::current().dateIsNotCorrect();
    // Reporting is a side effect of validation, so every validate call on a valid text reports the
    // date again.
    if (_onChanged)
        _onChanged(*date);
    return std::nullopt;
}

} // namespace korvel
