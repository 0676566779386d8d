#pragma once
// The choices of one printout before its preview: title, business profile, paper, font and font
// size, and the switch that skips this screen from now on.
#include <QPointer>
#include <QWidget>

class QLabel;

namespace korvel {

class AppSwitch;
class AppTextField;
class TemplateController;

class PrintMainSettingScreen : public QWidget {
    Q_OBJECT
public:
    // controller: the print's, handed over by the page that opened this one; none makes one
    // this page owns.
    explicit PrintMainSettingScreen(QPointer<TemplateController> controller = {}, QWidget *parent = nullptr);

    void refresh();
    void chooseProfile();
    void choosePaper();
    void chooseFont();
    void chooseFontSize();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPointer<TemplateController> _c;
    AppTextField *_title = nullptr;
    QLabel *_profile = nullptr;
    QLabel *_paper = nullptr;
    QLabel *_font = nullptr;
    QLabel *_size = nullptr;
    AppSwitch *_doNotShow = nullptr;
};

QString reportFontSizeLabel(int sizeIndex);

} // namespace korvel
