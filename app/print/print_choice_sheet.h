#pragma once
// The choice sheets of a print (profile, paper, font, font size): a title and one radio row per
// entry, the current one checked; choosing closes the sheet with the entry's index, or, for a sheet
// that stays open, applies the entry at once and moves the check to it.
#include <QStringList>
#include <QWidget>
#include <functional>

namespace korvel {

struct PrintChoice {
    QString title;
    QStringList entries;
    int current = -1;
    bool keepOpen = false; // the user closes the sheet
};

// Opens the sheet (a dialog on wide windows) and calls onChosen with the index chosen.
void openPrintChoiceSheet(QWidget *context, const PrintChoice &choice, std::function<void(int)> onChosen);

// Labels of the stored paper and font texts; any other text is shown as it is.
QString printPaperLabel(const QString &paper);
QString printFontLabel(const QString &font);

} // namespace korvel
