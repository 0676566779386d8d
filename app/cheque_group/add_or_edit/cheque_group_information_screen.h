#pragma once
// The second step of adding or editing a cheque group: name, payee, interest, the start date or
// per-cheque start dates, colour tag with its label, description and image, and Save. It reads and
// writes the flow's controller and keeps no state of its own.
#include <QPointer>
#include <QWidget>

namespace korvel {

class AppScrollArea;

class ChequeBaseController;
class AppTextField;
class AppDatePicker;
class AppButton;
class AppSwitch;
class TagColorWidget;

class ChequeGroupInformationScreen : public QWidget {
    Q_OBJECT
public:
    explicit ChequeGroupInformationScreen(ChequeBaseController *controller, QWidget *parent = nullptr);

    // Save: validates, then stores the group with its cheques; on success closes this screen and
    // the cheques screen with the group's uuid.
    void onSubmit();
    TagColorWidget *tagPicker() const { return _tagPicker; }
    // The colour tag choice and the label it brings.
    void chooseColor(int color);

    AppTextField *nameField() const { return _name; }
    AppTextField *labelField() const { return _label; }
    AppTextField *descriptionField() const { return _description; }
    AppDatePicker *offsetField() const { return _offset; }
    AppButton *saveButton() const { return _save; }
    AppSwitch *advancedSwitch() const { return _advanced; }
    QWidget *offsetBlock() const { return _offsetBlock; }
    QWidget *labelBlock() const { return _labelBlock; }

private:
    void onSubmitStatus();
    QPointer<ChequeBaseController> _controller; // owned by the flow's first page
    AppTextField *_name = nullptr;
    AppTextField *_payee = nullptr;
    AppTextField *_label = nullptr;
    AppTextField *_description = nullptr;
    AppDatePicker *_offset = nullptr;
    AppButton *_save = nullptr;
    AppSwitch *_advanced = nullptr;
    QWidget *_offsetBlock = nullptr;
    QWidget *_labelBlock = nullptr;
    TagColorWidget *_tagPicker = nullptr;
    AppScrollArea *_scroll = nullptr;
};

} // namespace korvel
