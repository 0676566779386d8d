#pragma once
// The screen of "/tagColorSettings": one text field per colour tag where the user names the
// colour ("Customers", "Overdue", ...). Each field is stored 700 ms after its last change, under
// the tag's hex colour text in the raw preferences; the write still happens when the screen has
// been left in the meantime.
#include <QMap>
#include <QWidget>

#include "model/color_tag_type.h"

namespace korvel {

class AppTextField;

class TagsSettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit TagsSettingsScreen(QWidget *parent = nullptr);

    AppTextField *field(ColorTagType tag) const { return _fields.value(tag); }

    // The route's page: the screen in the desktop frame.
    static QWidget *buildPage();

private:
    QWidget *_tagItem(ColorTagType tag);

    QMap<ColorTagType, AppTextField *> _fields;
};

} // namespace korvel
