#pragma once
// Tells a screen when it has come back into view: the first time it is fully visible, every time
// it becomes fully visible again after having been hidden, and when the application returns to
// the foreground while it is visible. Half visibility does not count.
#include <QPointer>
#include <QWidget>
#include <functional>

namespace korvel {

class AppFocusDetector : public QWidget {
    Q_OBJECT
public:
    AppFocusDetector(QWidget *child, std::function<void()> onFocusGained, QWidget *parent = nullptr);

    // The share of the detector that is visible now (0 to 1).
    double visibleFraction() const;
    bool isChildVisible() const { return _isChildVisible; }
    bool isAppInForeground() const { return _isAppInForeground; }

    // The application's state: active is the foreground; hidden and suspended are paused.
    void onApplicationStateChanged(Qt::ApplicationState state);
    // Measures the visible share again (done on every show, hide, move and resize on the way up).
    void recheckVisibility();

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchAncestors();
    void notifyVisibility(double fraction);

    std::function<void()> _onFocusGained;
    bool _isChildVisible = false;
    bool _isAppInForeground = true;
    QList<QPointer<QWidget>> _ancestors;
};

} // namespace korvel
