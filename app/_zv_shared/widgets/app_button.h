#pragma once
// The application's push button: filled, outlined or flat, 45 high, with an optional spinner in
// place of the label, icons on both sides, the key combination of its hot key as a badge, and a
// "[Tap] <text>" log line for every tap.
#include <QAbstractButton>
#include <QColor>
#include <QMargins>
#include <functional>
#include <optional>

#include "_zv_shared/themes/app_theme.h"

namespace korvel {

class AppText;
class AppProgressRing;

enum class ButtonType { filled = 0, outlined = 1, flat = 2 };

struct AppButtonOptions {
    ButtonType type = ButtonType::filled;
    bool showLoading = false;
    QWidget *startIcon = nullptr;
    QWidget *endIcon = nullptr;
    QColor backgroundColor;
    QColor borderColor;
    QColor hoverColor;
    std::optional<qreal> borderRadius; // none: 12
    QMargins contentPadding;
    QString hotKeyId;
    std::optional<TextStyle> textStyle;
    AppTextEnum textType = AppTextEnum::titleMedium;
};

class AppButton : public QAbstractButton {
    Q_OBJECT
public:
    using Options = AppButtonOptions;
    using Action = std::function<void()>;

    // An empty action makes the button disabled.
    AppButton(Action onPressed, const QString &text, Options options = {}, QWidget *parent = nullptr);

    static AppButton *filled(Action onPressed, const QString &text, Options o = {}, QWidget *parent = nullptr);
    static AppButton *outlined(Action onPressed, const QString &text, Options o = {}, QWidget *parent = nullptr);
    static AppButton *flat(Action onPressed, const QString &text, Options o = {}, QWidget *parent = nullptr);

    ButtonType type() const { return _o.type; }
    QString label() const { return _text; }
    void setLabel(const QString &text);
    void setAction(Action onPressed);
    void setLoading(bool loading);
    bool isLoading() const { return _o.showLoading; }
    // The key combination shown before the label ("Ctrl + S"), empty when none.
    QString hotKeyLabel() const;
    // The badge text for a combination: "Ctrl + K", "Alt + N", "Shift + F2", or " F5" alone.
    static QString hotKeyLabelFor(QKeyCombination combination);
    // The background drawn in the current state.
    QColor currentBackground() const;
    AppText *labelText() const { return _label; }
    AppProgressRing *spinner() const { return _spinner; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void changeEvent(QEvent *) override;

private:
    void rebuild();
    void restyle();
    void tapped();
    QColor labelColor() const;

    Action _onPressed;
    QString _text;
    Options _o;
    AppText *_label = nullptr;
    AppProgressRing *_spinner = nullptr;
    QWidget *_badge = nullptr;
    bool _hovered = false;
};

} // namespace korvel
