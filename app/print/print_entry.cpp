/*
 * Keeps the installed print permission check in a function-local static and sends every print
 * through goToWebViewPrint. openPrintTemplates uses that entry to push the template list with the
 * records to print.
 */
#include "print/print_entry.h"

#include "_core/routes/app_navigator.h"
#include "print/template/template_list_screen.h"

namespace korvel {

namespace {

std::function<bool()> &printPermission()
{
    static std::function<bool()> check;
    return check;
}

} // namespace

QString PrintEntry::webViewReturnRoute;

void PrintEntry::setPrintPermissionCheck(std::function<bool()> check) { printPermission() = std::move(check); }

void PrintEntry::goToWebViewPrint(const std::function<void()> &action)
{
    // With no check installed, every print is allowed.
    if (printPermission() && !printPermission()())
        return; // the check has told the user why
    webViewReturnRoute = QStringLiteral("/home");
    if (action)
        action();
}

bool openPrintTemplates(QWidget *context, const QString &templateCategory, const TemplateDataModel &data)
{
    bool opened = false;
    // The lambda captures by reference and runs synchronously inside goToWebViewPrint, so opened
    // is set before the return.
    PrintEntry::goToWebViewPrint([&] {
        if (AppNavigator *nav = AppNavigator::of(context))
            opened = nav->pushNamed(QStringLiteral("/templateList"), {{QStringLiteral("templateCategory"), templateCategory}}, {},
                                    QVariant::fromValue(data)) != nullptr;
    });
    return opened;
}

} // namespace korvel
