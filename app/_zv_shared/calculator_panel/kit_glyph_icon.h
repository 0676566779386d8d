#pragma once
// Icons of these controls whose pictures may be missing from the asset folder: the picture when
// the asset exists, otherwise a text glyph of the same meaning, so a key never shows up blank.
#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

namespace korvel {

bool kitIconExists(const QString &name);
QWidget *kitIconOrGlyph(const QString &name, const QString &glyph, int size, const QColor &color,
                        QWidget *parent = nullptr);
QAbstractButton *kitIconButtonOrGlyph(const QString &name, const QString &glyph, std::function<void()> onTap,
                                      int size, QWidget *parent = nullptr);

} // namespace korvel
