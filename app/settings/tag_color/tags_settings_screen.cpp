/*
 * Builds the tag-label settings screen: an app bar over a scroll area whose page holds a caption
 * and a bordered list with one item for each colour tag that has a key in ColorTagLabels. Each
 * item shows a dot in the tag's colour and the tag's name over a text field prefilled with its
 * stored label. Typing and clearing both go to ColorTagLabels::setLabelDebounced, which does the
 * storing. _fields keeps each field under its tag so that field() can return it.
 */
#include "settings/tag_color/tags_settings_screen.h"

#include <QHBoxLayout>
#include <QPainter>
#include "_zv_shared/widgets/app_scroll_area.h"
#include <QVBoxLayout>

#include "_core/scaffold/app_scaffold.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "_zv_shared/widgets/border_widget.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "generated/l10n.h"
#include "global/korvel_global.h"
#include "preferences/shared_preferences_store.h"
#include "settings/color_tag_labels.h"

namespace korvel {

namespace {

class Dot : public QWidget {
public:
    // A fixed 13-pixel widget; paintEvent fills all of it with an antialiased circle in the given
    // colour.
    Dot(QColor color, QWidget *parent = nullptr) : QWidget(parent), _color(color) { setFixedSize(13, 13); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_color);
        p.drawEllipse(QRectF(rect()));
    }

private:
    QColor _color;
};

} // namespace

TagsSettingsScreen::TagsSettingsScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tagsSettingsScreen"));
    const S &s = S::current();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    CustomAppBarOptions bar;
    bar.title = s.tag();
    outer->addWidget(new CustomAppBar(bar, this));

    auto *scroll = new AppScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *page = new QWidget(scroll);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);

    AppTextOptions caption;
    caption.style = appTheme().textStyle(AppTextEnum::bodySmall).withWeight(600).withColor(baseTheme().textSecondaryColor);
    column->addWidget(new AppText(s.factorsAndChequesTag(), caption, page));

    auto *items = new QWidget;
    auto *iv = new QVBoxLayout(items);
    iv->setContentsMargins(0, 0, 0, 0);
    iv->setSpacing(16);
    // A tag with an empty key gets no item and no entry in _fields, so field() returns null for
    // it.
    for (ColorTagType tag : ColorTagLabels::allTags())
        if (!ColorTagLabels::keyOf(tag).isEmpty())
            iv->addWidget(_tagItem(tag));
    column->addWidget(new BorderWidget(items, page));
    column->addStretch(1);
    scroll->setWidget(page);
    outer->addWidget(scroll, 1);
}

QWidget *TagsSettingsScreen::_tagItem(ColorTagType tag)
{
    const S &s = S::current();
    auto *item = new QWidget;
    auto *v = new QVBoxLayout(item);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    // The dot's colour is parsed from the tag's key text.
    head->addWidget(new Dot(colorFromStoredText(ColorTagLabels::keyOf(tag))));
    head->addWidget(AppText::titleSmall(s.tagText() + QLatin1Char(' ') + colorTagText(tag)), 1);
    v->addLayout(head);

    AppTextFieldOptions o;
    o.hintText = s.text();
    // The field starts from the stored label; later edits are written back only through the
    // debounced calls below.
    o.initialValue = ColorTagLabels::label(tag);
    o.showCounter = false;
    // Each change schedules a write of the new text for this tag, and clearing schedules an empty
    // label through the same path.
    o.onChanged = [tag](const QString &text) { ColorTagLabels::setLabelDebounced(tag, text); };
    o.onClear = [tag] { ColorTagLabels::setLabelDebounced(tag, QString()); };
    auto *field = new AppTextField(o, item);
    field->setObjectName(QStringLiteral("tagField_") + enumName(tag));
    // Each field is kept under its tag, so field() can find it.
    _fields.insert(tag, field);
    v->addWidget(field);
    return item;
}

QWidget *TagsSettingsScreen::buildPage()
{
    // The screen is wrapped in an AppScaffold to form the route's page.
    return new AppScaffold(new TagsSettingsScreen());
}

} // namespace korvel
