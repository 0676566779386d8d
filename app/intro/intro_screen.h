#pragma once
// The introduction shown once on the first run: six slides stepped through with previous and next
// buttons, a page indicator, and the go-to-app button that marks it seen and leaves for home.
#include <QWidget>

class QAbstractButton;
class QStackedWidget;

namespace korvel {

class AppButton;
class IntroController;

class IntroScreen : public QWidget {
    Q_OBJECT
public:
    explicit IntroScreen(QWidget *parent = nullptr);

    IntroController *controller() const { return _controller; }
    QAbstractButton *prevButton() const { return _prev; }
    QAbstractButton *nextButton() const { return _next; }
    AppButton *goToAppButton() const { return _goToApp; }
    QWidget *indicator() const { return _indicator; }
    int shownSlide() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void onGoNext();
    IntroController *_controller;
    QStackedWidget *_slides = nullptr;
    QAbstractButton *_prev = nullptr;
    QAbstractButton *_next = nullptr;
    QWidget *_indicator = nullptr;
    QWidget *_buttonHolder = nullptr;
    AppButton *_goToApp = nullptr;
};

} // namespace korvel
