#pragma once
// The root view: hosts the page stack of the route table in the main window, follows the UI
// language (right to left for Persian) and the theme, lays the loading boxes over every page,
// logs the application's lifecycle and restarts the pages when another workspace is mounted.
#include <QPointer>
#include <QWidget>

class QStackedWidget;

namespace korvel {

class AppNavigator;
class LoadingWidget;

class MyApp : public QWidget {
    Q_OBJECT
public:
    explicit MyApp(QWidget *parent = nullptr);
    ~MyApp() override;

    AppNavigator *navigator() const { return _navigator; }
    QStackedWidget *pages() const { return _pages; }

    // The application lock lays its screen over every page through this layer: it receives the
    // whole window area above the pages and below the loading boxes. None: no lock layer.
    void setLockLayer(QWidget *layer);
    QWidget *lockLayer() const { return _lockLayer; }

    // Opens the first page, "/".
    void start();

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void applyDirection();
    void rebuildPages();
    QStackedWidget *_pages;
    AppNavigator *_navigator;
    QPointer<QWidget> _lockLayer;
    LoadingWidget *_loading = nullptr;
    bool _rebuildQueued = false;
};

} // namespace korvel
