#pragma once
// The sheet that picks a member's device limit (1 to 10), with what the limit means, the devices
// in use and a mark on the limits below that use.
#include <QCoro/QCoroTask>
#include <optional>

class QWidget;

namespace korvel {

class DeviceLimitSheet {
public:
    // The chosen limit; none when closed without a choice or with the current limit.
    static QCoro::Task<std::optional<int>> show(QWidget *context, std::optional<int> currentLimit, int devicesInUse);
    // The sheet's content; picking an option closes the enclosing route with it.
    static QWidget *buildBody(std::optional<int> currentLimit, int devicesInUse);
};

// The choice sheet of the profile: one tile per option, the current one marked; picking closes
// the sheet with the option's index.
QWidget *buildChoiceSheet(const QString &title, const QStringList &labels, int currentIndex);

// A one-field editor sheet; save runs with the trimmed text and the sheet closes afterwards.
QWidget *buildTextEditorSheet(const QString &title, const QString &initialText, std::function<QCoro::Task<void>(QString)> save,
                              bool numeric = false);

} // namespace korvel
