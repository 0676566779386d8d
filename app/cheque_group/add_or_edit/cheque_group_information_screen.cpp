/*
 * Edits the group-level fields of the cheque flow's controller: name, payee, interest rate, start
 * date, colour tag with its label, description and image. Every field writes into the controller
 * as it changes, so the page keeps no copy of its own. Save, or its hot key, validates the name
 * and, outside advanced mode, the start date, then asks the controller to save. The page follows
 * the controller's submit status: it shows loading, shows each failure message as a toast, or on
 * success pops twice with the returned uuid and shows a success toast.
 */
#include "cheque_group/add_or_edit/cheque_group_information_screen.h"

#include "_core/routes/app_navigator.h"
#include "_zv_shared/themes/app_theme_mode_manager.h"
#include "_zv_shared/calculator_panel/numeric_profit_widget.h"
#include "_zv_shared/date_picker/app_date_picker.h"
#include "_zv_shared/image_picker/pick_image.h"
#include "_zv_shared/toast/korvel_toast.h"
#include "_zv_shared/validation/form_validation_utils.h"
#include "_zv_shared/widgets/app_button.h"
#include "_zv_shared/widgets/app_switch.h"
#include "_zv_shared/widgets/app_scroll_bar.h"
#include "_zv_shared/widgets/app_text.h"
#include "_zv_shared/widgets/app_text_field.h"
#include "_zv_shared/widgets/border_widget.h"
#include "_zv_shared/widgets/custom_app_bar.h"
#include "_zv_shared/widgets/keyboard_event_detector.h"
#include "cheque_group/add_or_edit/cheque_base_controller.h"
#include "generated/l10n.h"
#include "model/color_tag_type.h"
#include "settings/tag_color/tag_color_widget.h"
#include "utils/ui_language.h"

#include <QPointer>
#include "_zv_shared/widgets/app_scroll_area.h"
#include <QVBoxLayout>

namespace korvel {

namespace {

AppText *caption(const QString &text, QWidget *parent)
{
    return AppText::titleMedium(text, {}, parent);
}

AppText *fieldLabel(const QString &text, QWidget *parent) { return AppText::labelLarge(text, {}, parent); }

} // namespace

ChequeGroupInformationScreen::ChequeGroupInformationScreen(ChequeBaseController *controller, QWidget *parent)
    : QWidget(parent), _controller(controller)
{
    setObjectName(QStringLiteral("chequeGroupInformationScreen"));
    const S &s = S::current();
    // The date picker's locale is "fa" when the UI language is "fa", otherwise "en".
    const QString locale = currentUiLanguage() == QLatin1String("fa") ? QStringLiteral("fa") : QStringLiteral("en");
    ChequeBaseController *c = controller;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QWidget;
    auto *icol = new QVBoxLayout(inner);
    icol->setContentsMargins(0, 0, 0, 0);
    icol->setSpacing(0);

    CustomAppBarOptions bar;
    bar.title = s.chequeGroupInformation();
    AppButtonOptions so;
    // The KeyboardEventDetector at the bottom of the constructor maps this same id to onSubmit.
    so.hotKeyId = QStringLiteral("save_cheque_group");
    _save = new AppButton([this] { onSubmit(); }, s.save(), so);
    _save->setObjectName(QStringLiteral("save"));
    bar.actions = {_save};
    icol->addWidget(new CustomAppBar(bar, inner));

    auto *scroll = new AppScrollArea(inner);
    _scroll = scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *page = new QWidget(scroll);
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(24, 16, 24, 24);
    col->setSpacing(10);

    col->addWidget(caption(s.mainInformation(), page));
    auto *main = new QWidget;
    auto *mv = new QVBoxLayout(main);
    mv->addWidget(fieldLabel(s.chequeGroupName(), main));
    AppTextFieldOptions no;
    no.hintText = s.chequeGroupNameHint();
    no.initialValue = c->name;
    no.showCounter = false;
    // The name is the only text field here with a validator.
    no.validator = [](const QString &text) { return FormValidationUtils::required().validate(text); };
    no.onChanged = [c](const QString &text) { c->name = text; };
    _name = new AppTextField(no, main);
    _name->setObjectName(QStringLiteral("name"));
    mv->addWidget(_name);
    mv->addWidget(fieldLabel(s.chequePayee(), main));
    AppTextFieldOptions po;
    po.hintText = s.payee();
    po.initialValue = c->payee;
    po.showCounter = false;
    po.onChanged = [c](const QString &text) { c->payee = text; };
    _payee = new AppTextField(po, main);
    _payee->setObjectName(QStringLiteral("payee"));
    mv->addWidget(_payee);
    mv->addWidget(fieldLabel(s.interestPercent(), main));
    // The rate editor starts at the controller's interest percent and writes every change back at
    // once.
    auto *rate = new NumericProfitWidget(c->interestPercent, [c](double v) { c->interestPercent = v; }, main);
    rate->setObjectName(QStringLiteral("interest"));
    mv->addWidget(rate);
    col->addWidget(new BorderWidget(main, page));

    col->addWidget(caption(s.offsetDate(), page));
    auto *start = new QWidget;
    auto *sv = new QVBoxLayout(start);
    sv->addWidget(fieldLabel(s.differentOffsetDate(), start));
    _offsetBlock = new QWidget(start);
    // Turning advanced mode on shows a hint toast and hides the single start-date block;
    // toggleChequesOffset runs after isAdvanced already holds the new value.
    _advanced = new AppSwitch(s.differentChequeOffsetDate(), c->isAdvanced, [this, c](bool on) {
        if (on)
            KorvelToast::showInfoToast(this, S::current().chequesOffsetIsTodayHint());
        c->isAdvanced = on;
        _advanced->setValue(on);
        c->toggleChequesOffset();
        // The block is visible exactly when advanced mode is off, the same rule used for its
        // initial state below.
        _offsetBlock->setVisible(!on);
    }, {}, {}, start);
    _advanced->setObjectName(QStringLiteral("advanced"));
    sv->addWidget(_advanced);
    auto *ov = new QVBoxLayout(_offsetBlock);
    ov->setContentsMargins(0, 0, 0, 0);
    ov->addWidget(fieldLabel(s.offsetDate(), _offsetBlock));
    AppDatePickerOptions dopt;
    dopt.locale = locale;
    dopt.hintText = s.selectOffsetDate();
    dopt.title = s.offsetDate();
    if (c->offsetDate)
        dopt.initialDate = QDateTime::fromMSecsSinceEpoch(*c->offsetDate);
    dopt.validator = [](const QString &text) { return FormValidationUtils::required().validate(text); };
    // A cleared date leaves the controller's offsetDate unchanged.
    dopt.onChanged = [c](const std::optional<QDateTime> &d) {
        if (d)
            c->offsetDate = d->toMSecsSinceEpoch();
    };
    _offset = new AppDatePicker(dopt, _offsetBlock);
    _offset->setObjectName(QStringLiteral("offsetDate"));
    ov->addWidget(_offset);
    ov->addWidget(AppText::bodySmall(s.raasDateCalculatesByThisDate(), {}, _offsetBlock));
    _offsetBlock->setVisible(!c->isAdvanced);
    sv->addWidget(_offsetBlock);
    col->addWidget(new BorderWidget(start, page));

    col->addWidget(caption(s.colorTag(), page));
    auto *tag = new QWidget;
    auto *tv = new QVBoxLayout(tag);
    // A tag picked here goes through chooseColor, which also fills in the label.
    _tagPicker = new TagColorWidget(ColorTagLabels::allTags(), c->colorTag,
                                    [this](ColorTagType tag) { chooseColor(int(tag)); }, tag);
    _tagPicker->setObjectName(QStringLiteral("colorTag"));
    tv->addWidget(_tagPicker);
    _labelBlock = new QWidget(tag);
    auto *lv = new QVBoxLayout(_labelBlock);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->addWidget(fieldLabel(s.tagText(), _labelBlock));
    AppTextFieldOptions lo;
    lo.hintText = s.text();
    lo.initialValue = c->colorLabel;
    lo.showCounter = false;
    lo.onChanged = [c](const QString &text) { c->colorLabel = text; };
    _label = new AppTextField(lo, _labelBlock);
    _label->setObjectName(QStringLiteral("colorLabel"));
    lv->addWidget(_label);
    // The label field shows only while a tag other than none is chosen.
    _labelBlock->setVisible(c->colorTag != ColorTagType::none);
    tv->addWidget(_labelBlock);
    col->addWidget(new BorderWidget(tag, page));

    col->addWidget(caption(s.description(), page));
    AppTextFieldOptions desc;
    desc.hintText = s.typeHere();
    desc.initialValue = c->description;
    desc.minLines = 3;
    desc.maxLines = 6;
    // The description is capped at 50 characters, with the counter shown.
    desc.maxLength = 50;
    desc.showCounter = true;
    desc.onChanged = [c](const QString &text) { c->description = text; };
    _description = new AppTextField(desc, page);
    _description->setObjectName(QStringLiteral("description"));
    col->addWidget(_description);

    col->addWidget(caption(s.attachedImage(), page));
    // An empty image path on the controller means no image, and clearing the picker stores an
    // empty string.
    auto *image = new PickImage(c->image.isEmpty() ? std::nullopt : std::optional<QString>(c->image),
                                [c](const std::optional<QString> &file) { c->setImage(file.value_or(QString())); },
                                s.attachImage(), page);
    image->setObjectName(QStringLiteral("image"));
    col->addWidget(image);
    col->addStretch(1);
    scroll->setWidget(page);
    // The page lies on the look's own background.
    scroll->viewport()->setAutoFillBackground(false);
    page->setAutoFillBackground(false);
    icol->addWidget(new AppScrollBar(scroll), 1);
    // The whole page sits inside the detector, so "save_cheque_group" triggers onSubmit from
    // anywhere on it.
    outer->addWidget(new KeyboardEventDetector(inner, {{QStringLiteral("save_cheque_group"), [this] { onSubmit(); }}}, this));
    // All later button, toast and navigation changes follow from the controller's submit status.
    connect(controller, &ChequeBaseController::submitStatusChanged, this, &ChequeGroupInformationScreen::onSubmitStatus);
}

void ChequeGroupInformationScreen::chooseColor(int color)
{
    // The int comes from the tag enum, cast in the picker's callback, and is turned back into the
    // enum here.
    const ColorTagType tag = ColorTagType(color);
    _controller->colorTag = tag;
    // The picker is updated only when it differs, so a choice coming from the picker itself is not
    // pushed back to it.
    if (_tagPicker && _tagPicker->selected() != tag)
        _tagPicker->setSelected(tag);
    QString label;
    // In edit mode the label stored for that tag on the group is tried first. If it is empty, or
    // outside edit mode, the settings label is used, e.g. none gives "" and hides the block.
    if (auto *edit = qobject_cast<EditChequeController *>(_controller))
        label = edit->storedLabelFor(tag);
    if (label.isEmpty())
        label = colorTagLabel(tag); // the label the colour-tag settings keep; "" for none
    // Field and controller both get the new label, replacing anything typed for the previous tag.
    _label->setText(label);
    _controller->colorLabel = label;
    _labelBlock->setVisible(tag != ColorTagType::none);
}

void ChequeGroupInformationScreen::onSubmit()
{
    // Presses are ignored while a save is already in flight.
    if (_controller->submitStatus().isLoading())
        return;
    const bool nameOk = _name->validate();
    // The start date is validated only outside advanced mode, the only case in which its block is
    // visible.
    const bool offsetOk = _controller->isAdvanced || _offset->validate();
    if (!nameOk || !offsetOk) {
        // When both fields fail, the name wins and is the one scrolled to and focused.
        QWidget *first = nameOk ? static_cast<QWidget *>(_offset) : _name;
        if (_scroll)
            _scroll->ensureWidgetVisible(first);
        first->setFocus();
        return;
    }
    // Loading is shown at once; from then on onSubmitStatus keeps the button in step with the
    // status.
    _save->setLoading(true);
    _controller->modifyChequeGroup();
}

void ChequeGroupInformationScreen::onSubmitStatus()
{
    const auto &status = _controller->submitStatus();
    _save->setLoading(status.isLoading());
    if (status.isFailure()) {
        // Each message in the failure becomes its own error toast; a failure with no model shows
        // none.
        if (const FailureModel *f = status.message())
            for (const QString &m : f->messages)
                KorvelToast::showErrorToast(this, m);
        return;
    }
    if (!status.isSuccess())
        return;
    // A success without a value passes an empty string to the pop.
    const QString uuid = status.valueOrNull().value_or(QString());
    // The toast is anchored on the window, captured before popping; the QPointer reads null if
    // that window is gone by the time the toast is shown.
    QPointer<QWidget> context = window();
    if (AppNavigator *nav = AppNavigator::root()) {
        // Two pops: the first with true, the second carrying the uuid from the success status.
        nav->pop(true);
        nav->pop(uuid);
    }
    KorvelToast::showSuccessToast(context, S::current().submittedSuccessfully());
}

} // namespace korvel
