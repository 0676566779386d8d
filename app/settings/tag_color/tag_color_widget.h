#pragma once
// The colour-tag picker of the group information screens, and the labels the user gave the tags.
//
//   auto *picker = new TagColorWidget(ColorTagLabels::allTags(), group.colorId,
//                                     [this](ColorTagType tag) { _controller->setColorId(tag); });
//   QString text = colorTagLabel(group.colorId); // "" when the user gave that colour no text
//
// The picker shows the title "Tag color" over a rounded box with the offered tags in a row that
// scrolls sideways, and a settings button at its end that opens "/tagColorSettings", where the
// labels are edited. A tap on a tag calls the change callback (also when it is already
// selected) and then selects it. The selection starts from the parameter; the picker keeps its
// own selection afterwards (setSelected moves it without calling back).
#include <QAbstractButton>
#include <QList>
#include <QMap>
#include <QWidget>
#include <functional>

#include "model/color_tag_type.h"
#include "settings/color_tag_labels.h"

namespace korvel {

class AppText;
class SvgIconButton;

// The label stored for a tag, empty for none (see ColorTagLabels).
inline QString colorTagLabel(ColorTagType tag) { return ColorTagLabels::label(tag); }

class TagColorWidget : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(ColorTagType tag)>;

    TagColorWidget(QList<ColorTagType> tags, ColorTagType selected, OnChanged onChanged, QWidget *parent = nullptr);

    ColorTagType selected() const { return _selected; }
    void setSelected(ColorTagType tag);
    QList<ColorTagType> tags() const { return _tags; }

    // The tappable swatch of a tag (none when the tag is not offered) and the settings button.
    QAbstractButton *tagButton(ColorTagType tag) const { return _buttons.value(tag); }
    QAbstractButton *settingsButton() const;

    // Route the settings button opens.
    static QString settingsRoute() { return QStringLiteral("/tagColorSettings"); }

signals:
    void selectedChanged(korvel::ColorTagType tag);

private:
    void _colorTag(); // builds the picker
    void tap(ColorTagType tag);

    QList<ColorTagType> _tags;
    ColorTagType _selected;
    OnChanged _onChanged;
    QMap<ColorTagType, QAbstractButton *> _buttons;
    SvgIconButton *_settings = nullptr;
    AppText *_title = nullptr;
};

} // namespace korvel
