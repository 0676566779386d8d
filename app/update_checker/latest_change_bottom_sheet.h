#pragma once
// What's new: the changes of the recent versions from the assets, in the UI language, with a
// close icon and a Close button. Offered by home once per installed version and by the settings
// page on demand.
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

#include "update_checker/latest_change_model.h"

namespace korvel {

class AppButton;
class ModalRoute;

class LatestChangeBottomSheet {
public:
    // onShown gets the running version when the sheet opens; version is the one last seen.
    LatestChangeBottomSheet(std::function<void(const QString &)> onShown, QString version, bool forceShow = false);

    // Opens the sheet over context's window when the running version differs from the given one
    // (or forceShow). None when it did not open: the same version, or an asset that cannot be read
    // in the UI language (then onShown is not called, so the next start tries again).
    ModalRoute *show(QWidget *context) const;

    // The running application's version name.
    static QString runningVersion();

private:
    std::function<void(const QString &)> _onShown;
    QString _version;
    bool _forceShow;
};

// The sheet's content.
class LatestChangeView : public QWidget {
    Q_OBJECT
public:
    explicit LatestChangeView(const QList<LatestChangeModel> &changes, QWidget *parent = nullptr);
    AppButton *closeButton() const { return _close; }

private:
    AppButton *_close = nullptr;
};

} // namespace korvel
