#pragma once
// The single-value text entry of the forms. Validation runs as the user types (after the first
// edit) and whenever the form validates; the message shows in a line of fixed height under the
// field so the form does not jump; a small clear button shows at the end while there is text.
#include <QColor>
#include <QMargins>
#include <QWidget>
#include <functional>
#include <optional>

#include "_zv_shared/themes/app_theme.h"

class QLineEdit;
class QPlainTextEdit;
class QValidator;

namespace korvel {

class AppText;
class SvgIconButton;

struct AppTextFieldOptions {
    QString labelText;
    QString hintText;
    std::optional<TextStyle> hintStyle;
    std::optional<QMargins> contentPadding; // none: 16 horizontally, 14 vertically
    Qt::InputMethodHints keyboardType = Qt::ImhNone;
    bool obscureText = false;
    QColor fillColor;                       // none: the theme's input fill
    // The error message for a text, or none when it is valid.
    std::function<std::optional<QString>(const QString &)> validator;
    bool showCounter = true;
    std::optional<int> maxLength;
    std::optional<int> maxLines;            // none: 1
    std::optional<int> minLines;
    bool readOnly = false;
    bool autofocus = false;
    QString initialValue;
    std::function<void(const QString &)> onChanged;
    std::function<void()> onTap;
    std::function<void()> onClear;
    std::function<void(const QString &)> onFieldSubmitted;
    std::optional<TextStyle> style;         // none: titleSmall, weight 600
    QValidator *inputFormatter = nullptr;   // single-line fields; owned by the field
    QColor borderColor;                     // every state; none: the theme's borders
    QColor errorBorderColor;                // while invalid; none: borderColor, else red
    QWidget *prefixIcon = nullptr;
    bool showClearIcon = true;
    // Whether the clear button keeps its room while hidden (the text does not move as it comes
    // and goes); a narrow field (a grid header's filter) gives the room to its hint instead.
    bool keepClearRoom = true;
    Qt::Alignment textAlign = Qt::AlignLeading;
};

class AppTextField : public QWidget {
    Q_OBJECT
public:
    using Options = AppTextFieldOptions;
    explicit AppTextField(Options options = {}, QWidget *parent = nullptr);

    QString text() const;
    // Replaces the text as code does (not a user edit: no validation is triggered by it).
    void setText(const QString &text);
    // Runs the validator now and shows its message; true when the text is valid.
    bool validate();
    // The message shown under the field, empty when none.
    QString errorText() const { return _errorText; }
    bool hasErrorLine() const { return bool(_o.validator); }
    bool isClearVisible() const;
    // The character counter text ("3/10"), empty when no counter shows.
    QString counterText() const;
    void setShowClearIcon(bool show);

    QLineEdit *lineEdit() const { return _line; }
    QPlainTextEdit *textEdit() const { return _multi; }
    QWidget *editor() const;
    SvgIconButton *clearButton() const { return _clear; }
    QWidget *fieldFrame() const { return _frame; }
    AppText *errorLine() const { return _error; }

signals:
    void textChanged(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *) override;

private:
    void onEdited(bool byUser);
    void setError(const std::optional<QString> &message);
    void updateClear();
    void restyle();
    void updateMultiHeight();

    Options _o;
    QWidget *_frame = nullptr;
    QLineEdit *_line = nullptr;
    QPlainTextEdit *_multi = nullptr;
    SvgIconButton *_clear = nullptr;
    AppText *_label = nullptr;
    AppText *_error = nullptr;
    AppText *_counter = nullptr;
    QString _errorText;
    bool _interacted = false;
    bool _settingText = false;
};

} // namespace korvel
