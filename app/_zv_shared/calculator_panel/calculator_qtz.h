#pragma once
// CalculatorQtz: the on-screen calculator (display, keypad, Exit/Accept) over the calculator
// engine, usable with the mouse and the keyboard. Hosts show it in a centred 450 x 550 modal
// dialog; Accept hands the result and the expression text to the host. A negative result is
// refused with a warning and the panel stays open.
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "_zv_shared/themes/app_theme.h"
#include "_zv_shared/calculator/calc_number_format.h"

class QLabel;

namespace korvel {

class AppScrollArea;

class CalculatorController;
class ModalRoute;

struct CalculatorThemeData {
    QColor keyBackground;      // clear, copy and digit keys
    QColor equalBackground;    // the "=" key
    TextStyle equalTextStyle;
    TextStyle acceptTextStyle;

    // The application's green accent (15 % behind "=").
    static CalculatorThemeData greenAccent(int equalSize = 23);
};

// A round key 66 across with a text label or an icon.
class CircleButton : public QWidget {
public:
    CircleButton(const QString &label, QColor background, TextStyle style, std::function<void()> onTap,
                 QWidget *parent = nullptr, QSize size = QSize(66, 66));
    void setIconName(const QString &name) { _icon = name; update(); }
    QString label() const { return _label; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    QString _label;
    QString _icon;
    QColor _background;
    TextStyle _style;
    std::function<void()> _onTap;
    bool _hover = false;
};

class CalculatorQtz : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(std::optional<double> value, const QString &expression)>;

    struct Options {
        CalculatorThemeData theme = CalculatorThemeData::greenAccent();
        double value = 0;
        OnChanged onChanged;
        CalcNumberFormat numberFormat = CalcNumberFormat::english();
        CalculatorController *controller = nullptr; // the host's engine; not owned
        // Keys typed on a closed field (ASCII digits and "."): they start a new number in place
        // of value, as typing into a filled cell does.
        QString typedStart;
    };

    static constexpr int panelWidth = 450;
    static constexpr int panelHeight = 550;

    explicit CalculatorQtz(Options options, QWidget *parent = nullptr);
    ~CalculatorQtz() override;

    // Shows a panel in a centred modal dialog over the window of context; a click outside closes
    // it without a value.
    static ModalRoute *showDialog(QWidget *context, Options options);

    CalculatorController *controller() const { return _controller; }
    void setController(CalculatorController *controller);
    QString displayText() const;
    QString expressionText() const;
    CircleButton *key(const QString &label) const;
    QWidget *acceptButton() const { return _accept; }
    QWidget *exitButton() const { return _exit; }
    QWidget *backspaceButton() const { return _backspace; }

    void accept();
    void exit();

signals:
    // Any way out of the panel: the host closes its dialog.
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    bool handleKey(QKeyEvent *event);
    void refreshDisplay();
    void copyDisplay();
    void copyNumber();
    void paste();

    Options _options;
    CalculatorController *_controller = nullptr;
    CalculatorController *_own = nullptr;
    QMetaObject::Connection _listening;
    bool _modifier = false;
    bool _opened = false;
    QLabel *_display = nullptr;
    QLabel *_expression = nullptr;
    AppScrollArea *_expressionScroll = nullptr;
    QWidget *_backspace = nullptr;
    QWidget *_accept = nullptr;
    QWidget *_exit = nullptr;
    QList<CircleButton *> _keys;
};

} // namespace korvel
