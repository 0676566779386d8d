#pragma once
// The holder of the story feed service above the viewer and its pages: they find the service of
// the nearest scope among their ancestors. Its absence is a programming error.
#include <QPointer>
#include <QWidget>

#include "in_app_story/in_app_story_vm.h"

namespace korvel {

class InAppStoryScope : public QWidget {
    Q_OBJECT
public:
    InAppStoryScope(InAppStoryVM *service, QWidget *parent = nullptr);

    InAppStoryVM *service() const { return _service; }
    // Replaces the service; dependants hear serviceChanged.
    void setService(InAppStoryVM *service);

    // The service of the nearest scope above widget; `of` also ties the caller to serviceChanged
    // through the returned scope, `read` does not. Both assert that a scope exists.
    static InAppStoryScope *scopeOf(const QWidget *widget);
    static InAppStoryVM *of(const QWidget *widget);
    static InAppStoryVM *read(const QWidget *widget) { return of(widget); }

    // Whether the window of the widget shows in the dark look.
    static bool isDark();
    // The colour set of the current look, with the app's primary colour as accent.
    static InAppStoryColors colors(const InAppStoryVM &service);

signals:
    void serviceChanged();

private:
    QPointer<InAppStoryVM> _service;
};

} // namespace korvel
