#pragma once
// The advanced print settings: the two business profiles, the font size of printouts and the
// date and time switches; and the pages of one profile, its payment lines and the font size.
#include <QWidget>

namespace korvel {

class PrintSettingController;

class AdvancedPrintSettings : public QWidget {
    Q_OBJECT
public:
    explicit AdvancedPrintSettings(QWidget *parent = nullptr);
    static PrintSettingController *controller();
};

class PrintProfileSettings : public QWidget {
    Q_OBJECT
public:
    PrintProfileSettings(const QString &printProfileId, const QString &printProfileTitle, QWidget *parent = nullptr);
};

class PrintPaymentSettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit PrintPaymentSettingsScreen(const QString &printProfileId, QWidget *parent = nullptr);
};

class PrintFontSettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit PrintFontSettingsScreen(QWidget *parent = nullptr);
};

} // namespace korvel
