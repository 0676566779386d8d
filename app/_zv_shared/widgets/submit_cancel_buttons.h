#pragma once
// The button bars at the foot of sheets and dialogs. SubmitCancelButtons: under a divider, a
// submit half and a cancel half split by a vertical divider; cancel closes the route by default.
// SubmitCancelButtonsCompat: two plain text buttons, cancel then submit.
#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>

namespace korvel {

class AppButton;

struct SubmitCancelButtonsOptions {
    QColor submitColor;                  // none: the primary green
    bool isLoading = false;
    std::optional<QString> cancelText;   // none: the catalogue's "cancel"
    std::function<void()> onCancel;      // none: close the current route
};

class SubmitCancelButtons : public QWidget {
    Q_OBJECT
public:
    using Options = SubmitCancelButtonsOptions;
    SubmitCancelButtons(const QString &submitText, std::function<void()> onSubmit, Options options = {},
                        QWidget *parent = nullptr);

    AppButton *submitButton() const { return _submit; }
    AppButton *cancelButton() const { return _cancel; }
    void setLoading(bool loading);

private:
    AppButton *_submit;
    AppButton *_cancel;
};

class SubmitCancelButtonsCompat : public QWidget {
    Q_OBJECT
public:
    SubmitCancelButtonsCompat(const QString &submitText, std::function<void()> onSubmit, QWidget *parent = nullptr);
    AppButton *submitButton() const { return _submit; }
    AppButton *cancelButton() const { return _cancel; }

private:
    AppButton *_submit;
    AppButton *_cancel;
};

} // namespace korvel
