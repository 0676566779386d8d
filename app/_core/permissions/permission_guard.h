#pragma once
// What a feature asks before it adds, edits or prints: allowed goes on at once; refused opens the
// "No Access" sheet without waiting for it and the feature does nothing further.
#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace korvel {

class PermissionGuard {
public:
    // True when allowed; false after starting the denied sheet over the context's window.
    static bool checkOrPrompt(QWidget *context, const QString &key);
    // Shows the denied sheet; completes when it is closed.
    static QCoro::Task<void> prompt(QWidget *context);
    // The sheet without waiting for it; returns the sheet's content (for tests).
    static QWidget *openDeniedSheet(QWidget *context);
    static QString defaultMessage();
};

} // namespace korvel
