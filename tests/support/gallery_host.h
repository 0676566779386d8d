#pragma once
// How gallery pictures stand on the look's page background, as the desktop frame paints it.
#include <QApplication>
#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "_zv_shared/themes/app_theme_mode_manager.h"

namespace korvel::test {

inline void paintPageBackground(QWidget *w)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, appTheme().colors().backgroundColor);
    w->setPalette(p);
}

// A shown window of the given size on the page background, holding `content` edge to edge.
inline std::unique_ptr<QWidget> hostOnPageBackground(QWidget *content, QSize size)
{
    auto w = std::make_unique<QWidget>();
    w->resize(size);
    paintPageBackground(w.get());
    auto *v = new QVBoxLayout(w.get());
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(content);
    w->show();
    QApplication::processEvents();
    return w;
}

} // namespace korvel::test
