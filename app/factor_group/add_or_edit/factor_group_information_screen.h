#pragma once
// Step 2 of adding or editing an invoice group: name, payee, weighing, colour tag and its text,
// description and image, and Save, which writes the group and its rows together. It keeps no
// state: every control is bound to the flow's controller.
#include <QPointer>
#include <QWidget>

#include "factor_group/factor_base_controller.h"

namespace korvel {

class AppScrollArea;

class AppButton;
class AppTextField;
class PickImage;
class TagColorWidget;

class FactorGroupInformationScreen : public QWidget {
    Q_OBJECT
public:
    explicit FactorGroupInformationScreen(FactorBaseController *controller, QWidget *parent = nullptr);

    AppTextField *nameField() const { return _name; }
    AppTextField *payeeField() const { return _payee; }
    AppTextField *tagTextField() const { return _tagText; }
    AppTextField *descriptionField() const { return _description; }
    QWidget *tagTextBox() const { return _tagBox; }
    TagColorWidget *tagColorWidget() const { return _tags; }
    AppButton *saveButton() const { return _save; }
    PickImage *imagePicker() const { return _image; }
    // The colour choice: sets the colour and brings its label (see chooseColorLabel).
    void chooseColor(ColorTagType color);
    // The label a colour choice puts in the tag text: the edited group's own label when its own
    // colour is chosen again, else the label the tag settings keep for the colour.
    static QString chooseColorLabel(ColorTagType chosen, const FactorGroupListModel *loaded);
    // Validates and saves; on success closes both steps with the group's uuid.
    void onSubmit();

private:
    void saved();
    QPointer<FactorBaseController> _c; // owned by the flow's first page
    AppScrollArea *_scroll = nullptr;
    AppTextField *_name = nullptr;
    AppTextField *_payee = nullptr;
    AppTextField *_tagText = nullptr;
    AppTextField *_description = nullptr;
    QWidget *_tagBox = nullptr;
    TagColorWidget *_tags = nullptr;
    AppButton *_save = nullptr;
    PickImage *_image = nullptr;
};

} // namespace korvel
