#pragma once
// Short notices over the window: success, error, warning and information. Each one is logged in
// the category "Toast" before it shows, so the log holds every notice the user saw. Toasts stack
// at the top centre of the window of the given context, show a progress bar running down their
// time, close themselves when it is up (2 s; information 6 s) and offer a close button while the
// pointer is over them.
#include <QFrame>
#include <QString>
#include <QVariant>
#include <optional>

class QLabel;
class QPushButton;
class QTimer;
class QVariantAnimation;

namespace korvel {

enum class ToastKind { error, success, warning, info };

class ToastWidget : public QFrame {
    Q_OBJECT
public:
    ToastWidget(ToastKind kind, const QString &text, const std::optional<QString> &codeLine, QWidget *parent);

    ToastKind kind() const { return _kind; }
    int displayDurationMs() const;
    int animationDurationMs() const;
    QString text() const;
    QString codeLine() const;
    bool closeButtonVisible() const;
    // Fraction of the time left, 1 at show, 0 when it closes.
    double remaining() const { return _remaining; }

    // At most this many lines of the message are shown.
    static constexpr int kMaxLines = 10;

signals:
    void closed();

public slots:
    void dismiss();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    ToastKind _kind;
    QLabel *_text = nullptr;
    QLabel *_code = nullptr;
    QPushButton *_close = nullptr;
    QVariantAnimation *_countdown = nullptr;
    double _remaining = 1.0;
    bool _dark = false;
};

class KorvelToast {
public:
    // The error toast: an absent or empty message shows the catalogue's unknown-error text (and
    // is logged as "unknown"); a status code adds the line "code : <code>".
    static ToastWidget *showErrorToast(QWidget *context, const std::optional<QString> &message = std::nullopt,
                                       const std::optional<QVariant> &statusCode = std::nullopt);
    static ToastWidget *showSuccessToast(QWidget *context, const QString &message);
    static ToastWidget *showWarningToast(QWidget *context, const QString &message);
    static ToastWidget *showInfoToast(QWidget *context, const QString &message);

    // The toasts now shown over the window of the given context, oldest first.
    static QList<ToastWidget *> visibleToasts(QWidget *context);

private:
    static ToastWidget *show(QWidget *context, ToastKind kind, const QString &text, const std::optional<QString> &codeLine);
};

} // namespace korvel
