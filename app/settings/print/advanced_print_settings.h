#pragma once
// The advanced print settings: the two business profiles, the font size of printouts and the
// date and time switches; and the pages of one profile, its payment lines and the font size.
// The first page owns the flow's controller and hands it to the pages it opens; each of those
// opened alone makes one of its own.
#include <QPointer>
#include <QWidget>

namespace korvel {

class PrintSettingController;

class AdvancedPrintSettings : public QWidget {
    Q_OBJECT
public:
    explicit AdvancedPrintSettings(QWidget *parent = nullptr);
    PrintSettingController *controller() const { return _c; }

private:
    PrintSettingController *_c;
};

class PrintProfileSettings : public QWidget {
    Q_OBJECT
public:
    PrintProfileSettings(const QString &printProfileId, const QString &printProfileTitle,
                         QPointer<PrintSettingController> controller = {}, QWidget *parent = nullptr);
};

class PrintPaymentSettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit PrintPaymentSettingsScreen(const QString &printProfileId, QPointer<PrintSettingController> controller = {},
                                        QWidget *parent = nullptr);
};

class PrintFontSettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit PrintFontSettingsScreen(QPointer<PrintSettingController> controller = {}, QWidget *parent = nullptr);
};

class PickImage;
class SignaturePad;

// The logo or stamp of one profile: the image picker showing the stored picture; a picked file
// becomes the profile's picture at once, a deleted one is dropped from the profile.
class PrintProfileImageScreen : public QWidget {
    Q_OBJECT
public:
    PickImage *picker() const { return _picker; }

protected:
    PrintProfileImageScreen(int kind, const QString &title, const QString &printProfileId,
                            QPointer<PrintSettingController> controller, QWidget *parent);

private:
    PickImage *_picker = nullptr;
};

class PrintLogoScreen : public PrintProfileImageScreen {
    Q_OBJECT
public:
    explicit PrintLogoScreen(const QString &printProfileId, QPointer<PrintSettingController> controller = {},
                             QWidget *parent = nullptr);
};

class PrintStampScreen : public PrintProfileImageScreen {
    Q_OBJECT
public:
    explicit PrintStampScreen(const QString &printProfileId, QPointer<PrintSettingController> controller = {},
                              QWidget *parent = nullptr);
};

// The signature of one profile, drawn on a pad; Submit stores it (an empty pad clears it) and
// goes back, Remove clears the drawing.
class PrintSignatureScreen : public QWidget {
    Q_OBJECT
public:
    explicit PrintSignatureScreen(const QString &printProfileId, QPointer<PrintSettingController> controller = {},
                                  QWidget *parent = nullptr);
    SignaturePad *pad() const { return _pad; }
    void submit();

private:
    QString _profileId;
    QPointer<PrintSettingController> _c;
    SignaturePad *_pad = nullptr;
};

} // namespace korvel
