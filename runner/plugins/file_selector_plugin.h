#pragma once
// File open dialogs, modal over the main window.
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "platform/file_selector_channel.h"

namespace korvel::runner {

class FileSelectorPlugin final : public QObject, public platform::FileSelectorChannel {
    Q_OBJECT
public:
    explicit FileSelectorPlugin(QWidget *window, QObject *parent = nullptr)
        : QObject(parent), _window(window) {}

    std::optional<QString> openFile(const QString &title, const QList<platform::FileTypeFilter> &filters,
                                    const QString &initialFolder = {}) override;

    // The dialog's name filter text, e.g. "Images (*.png *.jpg)".
    static QStringList nameFilters(const QList<platform::FileTypeFilter> &filters);

private:
    QPointer<QWidget> _window;
};

} // namespace korvel::runner
