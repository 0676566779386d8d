#pragma once
// One invoice group as lists, details, calculators, settlement, reports and exports use it: the
// group's columns, its live invoice rows and its attached image. Built only by the invoice-group
// data-access object.
#include <QList>
#include <QString>
#include <optional>

#include "model/records/invoice_details_model.h"
#include "model/records/media_model.h"
#include "model/color_tag_type.h"
#include "model/import_form_type.h"

namespace korvel {

struct FactorGroupListModel {
    QString factorGroupId;
    qint64 createdAt = 0;
    QString name;
    QString payee;
    bool discardWeight = false; // every invoice row weighs 1 in the raas
    QString description;
    double order = 0.0;
    ColorTagType colorId = ColorTagType::none;
    std::optional<QString> colorLabel;
    // Screen state, never stored: the list screens set these after a query and re-emit their lists.
    bool isPinned = false;
    std::optional<MediaModel> media;
    bool isSelected = false;
    QList<InvoiceDetailsModel> invoices; // the live invoice rows, in database order
    ImportFormType importedFrom = ImportFormType::none;
};

} // namespace korvel
