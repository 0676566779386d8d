#pragma once
// The entry of the one-time migration of the older app's data: what is migrated, and the way on
// to choosing where the data comes from.
#include <QWidget>

namespace korvel {

class _GroupedSection;
class AppButton;

class OldAppDataMigrationScreen : public QWidget {
    Q_OBJECT
public:
    explicit OldAppDataMigrationScreen(QWidget *parent = nullptr);
    static QWidget *buildPage();

    _GroupedSection *section() const { return _section; }
    AppButton *chooseMethodButton() const { return _button; }

private:
    _GroupedSection *_section = nullptr;
    AppButton *_button = nullptr;
};

} // namespace korvel
