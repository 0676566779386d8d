#pragma once
// How a feature asks for a print: the print entry (permission, return route), then the template
// list of the category with the records to print.
#include <QString>
#include <functional>

#include "report/template_data_model.h"

class QWidget;

namespace korvel {

// The print entry and the route the report preview returns to: navigation state of the
// interface, kept here beside the pages that use it.
class PrintEntry {
public:
    // The route the report preview returns to when it closes; empty: back one page.
    static QString webViewReturnRoute;

    // The single print entry: asks the print permission (when a check is installed), sets the
    // return route to "/home" and runs the action. Refused: the check has told the user why and
    // nothing else happens.
    static void goToWebViewPrint(const std::function<void()> &action);
    static void setPrintPermissionCheck(std::function<bool()> check);
};

// False when the print was refused (no permission) or there is no navigator yet.
bool openPrintTemplates(QWidget *context, const QString &templateCategory, const TemplateDataModel &data);

} // namespace korvel
