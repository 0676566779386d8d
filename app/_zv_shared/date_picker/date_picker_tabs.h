#pragma once
// The three pages of the date picker sheet: a wheel of single days that grows as it is scrolled,
// day/month/year wheels, and typed entry of eight digits.
#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "_zv_shared/date_picker/picker_date.h"

namespace korvel {

class WheelView;
class AppTextField;

using OnPickerDate = std::function<void(const PickerDate &date)>;

// The first tab: consecutive days centred on the starting day, 100 on either side, growing by
// another 100 whenever the centre comes within 5 rows of an end.
class DayBasedPickerWidget : public QWidget {
public:
    static constexpr int initialSpan = 100;
    static constexpr int extendWithin = 5;

    DayBasedPickerWidget(OnPickerDate onChanged, std::optional<PickerDate> initialDate,
                         const QString &language, QWidget *parent = nullptr);

    const std::vector<PickerDate> &days() const { return _days; }
    PickerDate minDate() const { return _days.front(); }
    PickerDate maxDate() const { return _days.back(); }
    PickerDate centreDay() const;
    WheelView *wheel() const { return _wheel; }
    bool isExtending() const { return _isExtending; }

private:
    void indexChanged(int index);
    void extendAtStart();
    void extendAtEnd();

    OnPickerDate _onChanged;
    QString _language;
    std::vector<PickerDate> _days;
    WheelView *_wheel = nullptr;
    bool _isExtending = false;
};

// The second tab: day, month and year wheels in reading order; calendar rules come in as functions.
class SelectableBasedPickerWidget : public QWidget {
public:
    struct Calendar {
        int minYear = 1320;
        int maxYear = 1450;
        std::function<int(int year, int month)> monthLength;
        std::function<QStringList(int year, int month)> dayLabels;
        std::function<PickerDate(int year, int month, int day)> dateFactory;
        QStringList monthNames;
    };
    static Calendar jalaliCalendar();
    static Calendar gregorianCalendar();

    SelectableBasedPickerWidget(OnPickerDate onChanged, PickerDate initialDate, Calendar calendar,
                                QWidget *parent = nullptr);

    int year() const { return _year; }
    int month() const { return _month; }
    int day() const { return _day; }
    WheelView *dayWheel() const { return _dayWheel; }
    WheelView *monthWheel() const { return _monthWheel; }
    WheelView *yearWheel() const { return _yearWheel; }

private:
    void clampDay();
    void report();

    OnPickerDate _onChanged;
    Calendar _cal;
    int _year, _month, _day;
    WheelView *_dayWheel, *_monthWheel, *_yearWheel;
};

// Keeps typed dates to digits with slashes inserted: 1403/05/17.
class ShamsiDateInputFormatter {
public:
    static QString formatEditUpdate(const QString &oldValue, const QString &newValue);
};

// The text the date field shows, shared with the typed tab.
class DateTextController : public QObject {
    Q_OBJECT
public:
    QString text() const { return _text; }
    void setText(const QString &text)
    {
        if (text == _text)
            return;
        _text = text;
        emit textChanged(text);
    }
signals:
    void textChanged(const QString &text);

private:
    QString _text;
};

// The third tab: one field for eight digits, year first, reporting every valid date at once.
class TypeBasedPicker : public QWidget {
public:
    TypeBasedPicker(OnPickerDate onChanged, DateTextController *controller, bool jalali, QWidget *parent = nullptr);
    AppTextField *field() const { return _field; }
    // The message for a text: none when empty or valid (a valid text is reported).
    std::optional<QString> validate(const QString &text);
    // Whether the field holds a whole date to accept: the date it opened with, untouched, or a
    // valid typed one. Otherwise its message shows, an empty field's included.
    bool confirm();
    // Shows the date field's current text again unless the user has typed here.
    void refresh();

private:
    OnPickerDate _onChanged;
    DateTextController *_controller;
    bool _jalali;
    bool _edited = false;    // typed in since the sheet opened
    bool _confirming = false; // an empty text is refused, not passed over
    bool _refreshing = false;
    AppTextField *_field = nullptr;
};

} // namespace korvel
