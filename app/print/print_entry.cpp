#include "print/print_entry.h"

#include "_core/routes/app_navigator.h"
#include "global/korvel_global.h"
#include "print/template/template_list_screen.h"

namespace korvel {

bool openPrintTemplates(QWidget *context, const QString &templateCategory, const TemplateDataModel &data)
{
    bool opened = false;
    KorvelGlobal::instance()->goToWebViewPrint([&] {
        if (AppNavigator *nav = AppNavigator::of(context))
            opened = nav->pushNamed(QStringLiteral("/templateList"), {{QStringLiteral("templateCategory"), templateCategory}}, {},
                                    QVariant::fromValue(data)) != nullptr;
    });
    return opened;
}

} // namespace korvel
