#pragma once
// The process-wide blocking indicator: any code calls show() before a long operation and hide()
// after it; while at least one runs, LoadingWidget dims the window with a small loading box per
// running operation. OverlayLoadingWidget is the separate blurred overlay with a ring and a text
// that the backup, restore and media screens show while they work.
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace korvel {

class AppProgressRing;

class LoadingController : public QObject {
    Q_OBJECT
public:
    static LoadingController &instance();

    // Sets the text (none brings back the default text) and counts one more running operation.
    void show(const std::optional<QString> &text = std::nullopt);
    // Counts one operation less; at 0 it does nothing.
    void hide();
    int count() const { return _count; }
    std::optional<QString> text() const { return _text; }
    // The text the loading boxes show now.
    QString displayText() const;
    static QString defaultText();

signals:
    void countChanged(int count);

private:
    LoadingController() = default;
    int _count = 0;
    std::optional<QString> _text;
};

// Lays over its window one dimming layer with a loading box for each running operation.
class LoadingWidget : public QWidget {
    Q_OBJECT
public:
    // Covers host (normally the main window's central area) and follows its size.
    explicit LoadingWidget(QWidget *host, LoadingController &controller = LoadingController::instance());
    int boxCount() const { return _boxes.size(); }
    QList<QWidget *> boxes() const { return _boxes; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync(int count);
    LoadingController &_controller;
    QList<QWidget *> _boxes;
};

class OverlayLoadingWidget : public QWidget {
    Q_OBJECT
public:
    // progress: a percent from 0 to 100, or none for an endless spinner.
    OverlayLoadingWidget(const QString &text = {}, std::optional<double> progress = std::nullopt,
                         QWidget *parent = nullptr);
    void setProgress(std::optional<double> progress);
    void setText(const QString &text);
    QString displayText() const;
    static QString defaultText();
    AppProgressRing *ring() const { return _ring; }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void captureBackdrop();
    QString _text;
    AppProgressRing *_ring;
    QWidget *_label;
    QPixmap _backdrop;
    bool _capturing = false;
};

} // namespace korvel
