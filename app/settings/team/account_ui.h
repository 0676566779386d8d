#pragma once
#include <functional>
// The account in the shell: account errors shown as toasts over the main window, the signed-in
// line, and signing out after the user confirms.
#include <QString>

class QWidget;

namespace korvel {

// Installs the toast that shows account errors over the root view.
void installAccountErrorToasts(std::function<QWidget *()> rootView);
// "Signed in as <name or mobile>", or empty when nobody is signed in.
QString signedInLine();
// Asks, then signs out; the workspace returns to a personal one.
void confirmSignOut(QWidget *context);
// The settings row: "Sign in" (opens the sign-in page) or "Logout" with who is signed in; it
// follows the account as it changes.
QWidget *accountSettingsRow();

} // namespace korvel
