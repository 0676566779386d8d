#pragma once
// How a feature asks for a print: the global print entry (permission, return route), then the
// template list of the category with the records to print.
#include "report/template_data_model.h"

class QWidget;

namespace korvel {

// False when the print was refused (no permission) or there is no navigator yet.
bool openPrintTemplates(QWidget *context, const QString &templateCategory, const TemplateDataModel &data);

} // namespace korvel
