#pragma once
// The introduction's controller: the six slides and the slide shown.
#include <QList>
#include <QObject>
#include <QString>

#include "_zv_shared/widgets/rx_value.h"

namespace korvel {

struct IntroItemModel {
    QString title;
    QString description;
    QString image; // relative to "assets/images/"
};

class IntroController : public QObject {
    Q_OBJECT
public:
    IntroController() = default;

    // The six slides, texts in the current language, built anew on every call.
    static QList<IntroItemModel> getItems();
    static constexpr int slideCount = 6;

    RxValue<int> currentIndex{0};
    void goNext();
    void goPrev();
    void goTo(int index);
    bool canGoPrev() const { return currentIndex.value() >= 1; }
    bool canGoNext() const { return currentIndex.value() < slideCount - 1; }
    bool isLast() const { return currentIndex.value() == slideCount - 1; }

    // Once, after the page has first been shown: asks for permission to notify (nothing waits).
    void onReady();

private:
    bool _ready = false;
};

} // namespace korvel
