/*
 * Empties layouts and retires widgets, with deletion deferred so that a widget whose own handler
 * started the rebuild is not deleted mid-call.
 */
#include "_zv_shared/widgets/layout_clearing.h"

#include <QLayout>
#include <QWidget>

namespace korvel {

void clearLayout(QLayout *layout)
{
    // takeAt(0) returns null once the layout is empty, which ends the loop.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            discardLater(w);
        else if (QLayout *inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

void discardLater(QWidget *widget)
{
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

} // namespace korvel
