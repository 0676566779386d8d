/*
 * Builds the host window a kit test puts its widget in: a themed, shown top-level window with no
 * margins that deletes itself on close, made active and returned once it has been exposed.
 */
#include "kit_fixture.h"

#include <QTest>
#include <QVBoxLayout>

#include "_zv_shared/themes/theme_binding.h"

namespace korvel::test {

QWidget *KitTest::host(QWidget *w, QSize size)
{
    auto *window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto *l = new QVBoxLayout(window);
    l->setContentsMargins(0, 0, 0, 0);
    if (w)
        l->addWidget(w);
    applyThemeToWindow(window);
    window->resize(size);
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    (void)QTest::qWaitForWindowExposed(window);
    QCoreApplication::processEvents();
    return window;
}

} // namespace korvel::test
