#pragma once
// AppDatePicker: the read-only date field of every form. A click or Enter opens a sheet with three
// tabs (day list, wheels, typed entry) in the calendar of the field's language (Jalali for "fa",
// Gregorian otherwise). Every way of closing the sheet (Accept, Enter, Select today, Escape, a tap
// outside, the close button) commits the date reached; there is no cancel. On the typing tab the
// field takes the keyboard at once, and Accept or Enter is refused while it holds no whole date,
// so a date the user did not type is never taken for one. The tab used last is remembered for
// every date field (preference "typeDatePicker").
#include <QColor>
#include <QStackedWidget>
#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "_zv_shared/date_picker/date_picker_tabs.h"
#include "_zv_shared/date_picker/picker_date.h"

#include "_zv_shared/widgets/modal_route.h"
#include "_zv_shared/widgets/tap_field_frame.h"

namespace korvel {

class AppText;
class ModalRoute;
class AppDatePicker;
class SvgIcon;

struct AppDatePickerOptions {
    std::function<void(const std::optional<QDateTime> &date)> onChanged;
    QString locale = QStringLiteral("fa");
    QString hintText;
    std::optional<QDateTime> initialDate;
    QColor backgroundColor; // the tab bar's panel; none: the theme's surface colour
    QColor errorColor;      // none: red
    std::function<std::optional<QString>(const QString &text)> validator;
    QString title; // the sheet's title; none: "Cheque Date"
    // Where the sheet starts while the field holds no date (the field keeps its hint until a
    // date is committed); none: today.
    std::optional<QDateTime> openOn;
};

// Opens the picker of one particular field without a click.
class AppDatePickerController {
public:
    void bind(AppDatePicker *field) { _field = field; }
    // Opens the bound field's picker; with no field bound only writes a debug line.
    void openDatePicker();

private:
    QPointer<AppDatePicker> _field;
};

class AppDatePicker : public TapFieldFrame {
    Q_OBJECT
public:
    static constexpr int errorLineHeight = 18;
    static constexpr int openDelayMs = 200;
    static constexpr int sheetMaxHeight = 520;

    explicit AppDatePicker(AppDatePickerOptions options, QWidget *parent = nullptr);

    QString text() const { return _text.text(); }
    PickerDate selectedDate() const { return _selected; }
    bool isJalali() const { return _options.locale == QLatin1String("fa"); }
    QString errorText() const { return _errorText; }
    // Runs the validator on the text and shows its message; true when there is none.
    bool validate();

    // Opens the sheet after 200 ms; when it closes, commits the date reached.
    void openDatePicker();
    // Where the sheet of a field without a date starts; see AppDatePickerOptions::openOn.
    void setOpenOn(const std::optional<QDateTime> &date);
    ModalRoute *route() const { return _route; }
    QWidget *sheet() const { return _sheet; }

    // For the sheet's pages.
    void takeDate(const PickerDate &date, bool updateText);
    DateTextController *textController() { return &_text; }
    const AppDatePickerOptions &options() const { return _options; }
    void requestClose();

protected:
    void openFromTap() override { openDatePicker(); }
    bool showsError() const override { return !_errorText.isEmpty(); }
    QColor restingBorderColor() const override;
    QColor errorBorderColor() const override { return _options.errorColor; }
    void keyReleaseEvent(QKeyEvent *) override;

private:
    void openNow();
    void closed();
    void refreshText();

    AppDatePickerOptions _options;
    PickerDate _selected;
    bool _chosen = false;     // a date was reached in the sheet or given at creation
    bool _opening = false;
    DateTextController _text;
    QString _errorText;
    AppText *_label = nullptr;
    SvgIcon *_arrow = nullptr;
    AppText *_errorLine = nullptr;
    QPointer<ModalRoute> _route;
    QPointer<QWidget> _sheet;
};

// The sheet content: title, tab bar, the three pages, Select today and Accept.
class AppDatePickerSheet : public QWidget {
    Q_OBJECT
public:
    AppDatePickerSheet(AppDatePicker *field, QWidget *parent = nullptr);
    int currentTab() const { return _tab; }
    void setTab(int index);
    QWidget *page(int index) const { return _pages[index]; }
    QWidget *tabButton(int index) const { return _tabs[index]; }
    QWidget *acceptButton() const { return _accept; }
    QWidget *todayButton() const { return _today; }
    // Accept and Enter: closes the sheet unless the typing tab holds no whole date, which it
    // then reports under its field; true when the sheet closes.
    bool accept();

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    // Gives the keyboard to the page on show: the typing field, else the sheet itself. A fresh
    // page has the date on show selected, so typing replaces it.
    void focusPage(bool fresh = true);

    AppDatePicker *_field;
    int _tab = 1;
    QWidget *_pages[3] = {nullptr, nullptr, nullptr};
    QWidget *_tabs[3] = {nullptr, nullptr, nullptr};
    QWidget *_accept = nullptr;
    QWidget *_today = nullptr;
    QStackedWidget *_stack = nullptr;
};

} // namespace korvel
