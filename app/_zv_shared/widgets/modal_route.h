#pragma once
// Modal pieces that are not full pages: a bottom sheet on narrow windows, a centred dialog on wide
// ones. A route is an overlay laid over its window (a barrier plus a panel), so it closes with a
// result, blocks the page beneath it, and shows in window captures.
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace korvel {

class ModalRoute : public QWidget {
    Q_OBJECT
public:
    enum class Kind { sheet, dialog };

    // The open route that holds widget, or none.
    static ModalRoute *of(const QWidget *widget);
    // Whether a sheet or dialog is open over the window of widget.
    static bool isAnyOpen(const QWidget *widget);
    // The routes open over the window of widget, bottom first.
    static QList<ModalRoute *> openRoutes(const QWidget *widget);

    Kind kind() const { return _kind; }
    bool isDismissible() const { return _dismissible; }
    QWidget *panel() const { return _panel; }
    QWidget *content() const { return _content; }
    // The close button of a dialog, or none.
    QWidget *closeButton() const { return _closeButton; }
    bool isClosed() const { return _closed; }

    // Pops the route with a result (an invalid QVariant means none). Later calls do nothing.
    void close(const QVariant &result = {});
    // A tap outside the panel: closes without a result when dismissing is allowed.
    void tapBarrier();
    // A downward drag of the sheet by dy pixels; far enough closes it when dismissing is allowed.
    void dragSheet(int dy);
    // Whether going back (Escape) may close the route now. Without a guard only a dismissible
    // route closes on Escape; with one, the guard decides, so a route that refuses taps outside
    // can still be left by going back once its content allows it.
    void setBackGuard(std::function<bool()> canGoBack) { _backGuard = std::move(canGoBack); }

    ~ModalRoute() override;

    // Builds and opens a route over the window of context. width is the panel width; none
    // means the whole window (a sheet).
    struct Setup {
        Kind kind = Kind::dialog;
        bool dismissible = true;
        bool closeIcon = true;
        int closeIconTop = 5;
        std::optional<int> width;
        std::optional<QSize> maxSize;
    };
    static ModalRoute *open(QWidget *context, const Setup &setup,
                            const std::function<QWidget *(QWidget *buildContext)> &builder);

signals:
    void closed(const QVariant &result);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ModalRoute(QWidget *window, const Setup &setup);
    void relayout();
    int panelHeight(int width) const;

    Setup _setup;
    Kind _kind;
    bool _dismissible;
    bool _closed = false;
    QWidget *_panel = nullptr;
    QWidget *_content = nullptr;
    QWidget *_closeButton = nullptr;
    QWidget *_handle = nullptr;
    QPointer<QWidget> _previousFocus;
    int _dragStartY = -1;
    std::function<bool()> _backGuard;
};

struct SheetOrDialogOptions {
    std::optional<bool> barrierDismissible; // none: dismissible
    std::optional<QSize> boxConstraints;    // the sheet's maximum size
    bool showCloseIcon = true;              // dialogs only; a sheet never has one
};

// Below a window width of 768 the content slides up as a bottom sheet; from 768 on it shows as a
// dialog 35 % of the window width. The returned route is already open.
ModalRoute *openBottomSheetOrDialog(QWidget *context, const std::function<QWidget *(QWidget *)> &builder,
                                    const SheetOrDialogOptions &options = {});
// Always a dialog: as wide as the window allows below 768, else width (or 35 % of the window).
ModalRoute *openAppDialog(QWidget *content, QWidget *context, bool isDismissible = true,
                          std::optional<qreal> width = std::nullopt);

// The same, completing with the value the route was closed with (invalid when none).
QCoro::Task<QVariant> showBottomSheetOrDialog(QWidget *context, std::function<QWidget *(QWidget *)> builder,
                                              SheetOrDialogOptions options = {});
QCoro::Task<QVariant> showAppDialog(QWidget *content, QWidget *context, bool isDismissible = true,
                                    std::optional<qreal> width = std::nullopt);

// Typed forms: none when the route closed without a value of type T.
template <typename T>
QCoro::Task<std::optional<T>> showBottomSheetOrDialogFor(QWidget *context, std::function<QWidget *(QWidget *)> builder,
                                                         SheetOrDialogOptions options = {})
{
    const QVariant v = co_await showBottomSheetOrDialog(context, std::move(builder), options);
    if (!v.isValid() || !v.canConvert<T>())
        co_return std::nullopt;
    co_return v.value<T>();
}

template <typename T>
QCoro::Task<std::optional<T>> showAppDialogFor(QWidget *content, QWidget *context, bool isDismissible = true,
                                               std::optional<qreal> width = std::nullopt)
{
    const QVariant v = co_await showAppDialog(content, context, isDismissible, width);
    if (!v.isValid() || !v.canConvert<T>())
        co_return std::nullopt;
    co_return v.value<T>();
}

} // namespace korvel
