/*
 * Holds the introduction's slides and current index: getItems() pairs texts in the current
 * language with pictures, the go methods keep currentIndex within 0 to slideCount - 1, and
 * onReady() asks for permission to notify once.
 */
#include "intro/intro_controller.h"

#include "notifications/notification_handlers.h"

#include "generated/l10n.h"

namespace korvel {

QList<IntroItemModel> IntroController::getItems()
{
    const S &s = S::current();
    // The pictures run in reverse order: slide 1 shows r_slide6.svg and slide 6 shows
    // r_slide1.svg.
    return {
        {s.intro1Title(), s.intro1Desc(), QStringLiteral("r_slide6.svg")},
        {s.intro2Title(), s.intro2Desc(), QStringLiteral("r_slide5.svg")},
        {s.intro3Title(), s.intro3Desc(), QStringLiteral("r_slide4.svg")},
        {s.intro4Title(), s.intro4Desc(), QStringLiteral("r_slide3.svg")},
        {s.intro5Title(), s.intro5Desc(), QStringLiteral("r_slide2.svg")},
        {s.intro6Title(), s.intro6Desc(), QStringLiteral("r_slide1.svg")},
    };
}

void IntroController::goTo(int index)
{
    // An index out of range, such as -1 or 6, leaves currentIndex unchanged.
    if (index < 0 || index >= slideCount)
        return;
    currentIndex = index;
}

void IntroController::goNext()
{
    if (canGoNext())
        goTo(currentIndex.value() + 1);
}

void IntroController::goPrev()
{
    if (canGoPrev())
        goTo(currentIndex.value() - 1);
}

void IntroController::onReady()
{
    // A later call, such as one on the page's next show, returns here.
    if (_ready)
        return;
    _ready = true;
    NotificationHandler::requestPermission();
}

} // namespace korvel
