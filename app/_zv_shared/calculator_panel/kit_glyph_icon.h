#pragma once
// Kit icons as widgets: the picture of "assets/icons/<name>.svg" tinted in one colour, and the same
// as a button. A picture that cannot be read shows the kit's placeholder, never a text glyph.
#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

namespace korvel {

bool kitIconExists(const QString &name);
QWidget *kitIcon(const QString &name, int size, const QColor &color, QWidget *parent = nullptr);
QAbstractButton *kitIconButton(const QString &name, std::function<void()> onTap, int size, QWidget *parent = nullptr);
// A round dot of one colour (a list bullet, a colour tag); the text colour when none is given.
QWidget *kitDot(int size, const QColor &color = {}, QWidget *parent = nullptr);

} // namespace korvel
