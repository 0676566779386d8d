#pragma once
// The update prompt: the latest version's name, the update picture, "A new update ... is
// available" and the Update button, which opens the download link in the browser (only a web
// address) and leaves the prompt open. A forced update cannot be closed.
#include <QWidget>

#include "update_checker/check_update_model.h"

namespace korvel {

class AppButton;
class ModalRoute;

class UpdateDialog : public QWidget {
    Q_OBJECT
public:
    explicit UpdateDialog(CheckUpdateModel model, QWidget *parent = nullptr);

    // Opens the prompt over the window of context, at most half the window wide.
    static ModalRoute *show(QWidget *context, const CheckUpdateModel &model);

    AppButton *updateButton() const { return _update; }
    // Opens the update link; false when it is missing or not a web address.
    bool openUpdateLink() const;

private:
    CheckUpdateModel _model;
    AppButton *_update = nullptr;
};

} // namespace korvel
