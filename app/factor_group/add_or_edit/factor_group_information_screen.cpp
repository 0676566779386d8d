/*
 * Builds the form page for an invoice group's details: a required name, payee, a weighing switch,
 * a colour tag with its text, a description of at most 50 characters, and an image. Each field's
 * change callback writes straight into the controller, and each field's starting value is read
 * from it, so the page adds no copy of its own. Save, from the bar button or the
 * "save_factor_group" hot key, runs onSubmit. onSubmit checks the name and then calls the
 * controller's modify. The result comes back through submitStatusChanged, which drives the
 * button's loading look, shows each failure message as a toast, or on success calls saved.
 */
#include "factor_group/add_or_edit/factor_group_information_screen.h"

#include <QHBoxLayout>
#include <QPainter>
#include "_zv_shared/widgets/app_scroll_area.h"
#include <QScrollBar>
#include <QVBoxLayout>

#include "_core/routes/app_navigator.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/image_picker/pick_image.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/validation/form_validation_utils.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_switch.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "_zv_shared/widgets/border_widget.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "_zv_shared/widgets/keyboard_event_detector.h"
#include "generated/l10n.h"
#include "settings/tag_color/tag_color_widget.h"

namespace korvel {

namespace {

// One titled section of the form: a small title over the body, which is wrapped in a border. The 8
// px top margin separates it from the section above.
QWidget *section(const QString &title, QWidget *body, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 8, 0, 0);
    v->addWidget(AppText::titleSmall(title, {}, box));
    v->addWidget(new BorderWidget(body, box));
    return box;
}

} // namespace

// Worked cases: editing a group saved with colour A and its own label "Urgent", choosing A again
// gives "Urgent", while choosing colour B gives colorTagLabel(B). When adding, loaded is null, so
// the result is always colorTagLabel(chosen). An empty stored label also falls back to
// colorTagLabel.
QString FactorGroupInformationScreen::chooseColorLabel(ColorTagType chosen, const FactorGroupListModel *loaded)
{
    // Empty when there is no loaded group or it has no label, which makes the check below fail.
    const QString own = loaded ? loaded->colorLabel.value_or(QString()) : QString();
    if (loaded && chosen == loaded->colorId && !own.isEmpty())
        return own;
    return colorTagLabel(chosen);
}

FactorGroupInformationScreen::FactorGroupInformationScreen(FactorBaseController *controller, QWidget *parent)
    : QWidget(parent), _c(controller)
{
    setObjectName(QStringLiteral("factorGroupInformationScreen"));
    const S &s = S::current();
    auto *content = new QWidget;
    auto *outerV = new QVBoxLayout(content);
    outerV->setContentsMargins(0, 0, 0, 0);
    outerV->setSpacing(0);

    CustomAppBarOptions bar;
    bar.title = s.factorGroupInformation();
    AppButtonOptions so;
    // The hot key detector at the end of the constructor maps this same id to onSubmit, so the key
    // and the button run the same path.
    so.hotKeyId = QStringLiteral("save_factor_group");
    _save = new AppButton([this] { onSubmit(); }, s.save(), so);
    _save->setObjectName(QStringLiteral("save"));
    bar.actions = {_save};
    outerV->addWidget(new CustomAppBar(bar, content));

    _scroll = new AppScrollArea(content);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    auto *host = new QWidget(_scroll);
    auto *hostH = new QHBoxLayout(host);
    auto *form = new QWidget(host);
    form->setMaximumWidth(760);
    auto *v = new QVBoxLayout(form);
    v->setContentsMargins(16, 8, 16, 24);
    v->setSpacing(8);
    hostH->addStretch();
    hostH->addWidget(form, 4);
    hostH->addStretch();

    // 1. Main information.
    auto *main = new QWidget;
    auto *mv = new QVBoxLayout(main);
    mv->addWidget(AppText::bodyMedium(s.factorGroupNameReq(), {}, main));
    AppTextFieldOptions name;
    name.hintText = s.factorGroupName();
    // Fields start from the controller's values, so an edit flow or a return to this step shows
    // what is already held.
    name.initialValue = _c->name;
    // The name is the only field with a validator, and onSubmit checks only this field before
    // saving.
    name.validator = [](const QString &text) { return FormValidationUtils::required().validate(text); };
    name.onChanged = [this](const QString &text) { _c->name = text; };
    _name = new AppTextField(name, main);
    _name->setObjectName(QStringLiteral("name"));
    mv->addWidget(_name);
    mv->addWidget(AppText::bodyMedium(s.factorPayee(), {}, main));
    AppTextFieldOptions payee;
    payee.hintText = s.factorPayee();
    payee.initialValue = _c->payee;
    payee.onChanged = [this](const QString &text) { _c->payee = text; };
    _payee = new AppTextField(payee, main);
    _payee->setObjectName(QStringLiteral("payee"));
    mv->addWidget(_payee);
    mv->addWidget(AppText::bodyMedium(s.weighingSituiation(), {}, main));
    auto *weigh = new AppSwitch(s.raasWithoutWeighing(), _c->discardWeight, [this](bool on) { _c->discardWeight = on; }, {},
                                {}, main);
    weigh->setObjectName(QStringLiteral("discardWeight"));
    mv->addWidget(weigh);
    AppTextOptions hint;
    hint.maxLines = 10;
    hint.overflow = TextOverflow::visible;
    mv->addWidget(AppText::bodySmall(s.weighingHint(), hint, main));
    v->addWidget(section(s.mainInformation(), main, form));

    // 2. Colour tag: the picker (with its own title), then the tag text while a colour is chosen.
    _tags = new TagColorWidget(ColorTagLabels::allTags(), _c->colorId, [this](ColorTagType tag) { chooseColor(tag); }, form);
    _tags->setObjectName(QStringLiteral("colorTag"));
    v->addWidget(_tags);
    _tagBox = new QWidget(form);
    auto *tagV = new QVBoxLayout(_tagBox);
    tagV->setContentsMargins(0, 0, 0, 0);
    auto *tagInner = new QWidget;
    auto *tagInnerV = new QVBoxLayout(tagInner);
    tagInnerV->addWidget(AppText::bodyMedium(s.tagText(), {}, tagInner));
    AppTextFieldOptions tag;
    tag.hintText = s.text();
    tag.initialValue = _c->colorLabel;
    tag.onChanged = [this](const QString &text) { _c->colorLabel = text; };
    _tagText = new AppTextField(tag, tagInner);
    _tagText->setObjectName(QStringLiteral("tagText"));
    tagInnerV->addWidget(_tagText);
    tagV->addWidget(new BorderWidget(tagInner, _tagBox));
    // Same visibility rule as in chooseColor: the tag text appears only while a colour other than
    // none is chosen.
    _tagBox->setVisible(_c->colorId != ColorTagType::none);
    v->addWidget(_tagBox);

    // 3. Description.
    auto *desc = new QWidget;
    auto *dv = new QVBoxLayout(desc);
    AppTextFieldOptions d;
    d.hintText = s.typeHere();
    d.initialValue = _c->description;
    // Caps the description at 50 characters and shows the counter against that cap.
    d.maxLength = 50;
    d.showCounter = true;
    d.minLines = 3;
    d.maxLines = 6;
    d.onChanged = [this](const QString &text) { _c->description = text; };
    _description = new AppTextField(d, desc);
    _description->setObjectName(QStringLiteral("description"));
    dv->addWidget(_description);
    v->addWidget(section(s.description(), desc, form));

    // 4. Image.
    auto *img = new QWidget;
    auto *iv = new QVBoxLayout(img);
    _image = new PickImage(_c->image, [this](const std::optional<QString> &file) { _c->image = file; }, s.attachImage(), img);
    _image->setObjectName(QStringLiteral("image"));
    iv->addWidget(_image);
    v->addWidget(section(s.attachedImage(), img, form));
    v->addStretch();
    _scroll->setWidget(host);
    // The page's own background shows through in both looks.
    _scroll->viewport()->setAutoFillBackground(false);
    host->setAutoFillBackground(false);
    outerV->addWidget(_scroll, 1);

    // The detector wraps the whole content and runs onSubmit on the save hot key, wherever the
    // focus is inside the page.
    auto *detector =
        new KeyboardEventDetector(content, {{QStringLiteral("save_factor_group"), [this] { onSubmit(); }}}, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(detector);

    // Every status change updates the button's loading state first. Then a success calls saved,
    // and a failure shows one error toast for each message it carries.
    connect(_c, &FactorBaseController::submitStatusChanged, this, [this] {
        const auto &status = _c->modifyStatus();
        _save->setLoading(status.isLoading());
        if (status.isSuccess())
            saved();
        else if (const FailureModel *f = status.message())
            for (const QString &m : f->messages)
                KorvelToast::showErrorToast(this, m);
    });
}

// Picking a colour overwrites the tag text with the chosen label, so any text typed for the
// previous colour is replaced. The controller is updated before the field.
void FactorGroupInformationScreen::chooseColor(ColorTagType color)
{
    _c->colorId = color;
    const QString label = chooseColorLabel(color, _c->loadedGroup());
    _c->colorLabel = label;
    _tagText->setText(label);
    _tagBox->setVisible(color != ColorTagType::none);
}

void FactorGroupInformationScreen::onSubmit()
{
    // Ignores Save while a save is already running, so a double press or the hot key cannot start
    // a second modify.
    if (_c->modifyStatus().isLoading())
        return;
    if (!_name->validate()) {
        // Scrolls the failing name field into view, with a vertical margin of a fifth of the
        // viewport. For example, a 500 px viewport leaves 100 px above it.
        _scroll->ensureWidgetVisible(_name, 0, _scroll->viewport()->height() / 5);
        return;
    }
    _c->modify();
}

void FactorGroupInformationScreen::saved()
{
    // The saved group's uuid from the finished status, or an empty string if it holds none.
    const QString uuid = _c->modifyStatus().valueOrNull().value_or(QString());
    // The toast is anchored to the top-level window rather than to this page, which the pops below
    // take off the stack.
    QWidget *ctx = window();
    KorvelToast::showSuccessToast(ctx, S::current().submittedSuccessfully());
    if (AppNavigator *nav = AppNavigator::root()) {
        // Two pops: the first leaves this step, the second leaves the step beneath it and hands
        // back the uuid as its result.
        nav->pop();
        nav->pop(uuid);
    }
}

} // namespace korvel
