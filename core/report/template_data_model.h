#pragma once
// What a feature hands to printing: the records to print, in the order the category expects, and
// extra values for the template.
#include <nlohmann/json.hpp>

#include <QMetaType>
#include <QString>
#include <QStringList>

namespace korvel {

namespace print_category {
inline constexpr const char *checkGroup = "check_group";
inline constexpr const char *checkGroupList = "check_group_list";
inline constexpr const char *invoiceGroup = "invoice_group";
inline constexpr const char *invoiceGroupList = "invoice_group_list";
inline constexpr const char *settlement = "settlement";
} // namespace print_category

struct TemplateDataModel {
    QStringList ids;
    // Absent means an empty map.
    nlohmann::ordered_json custom = nlohmann::ordered_json::object();

    // The settlement's hand-over: [cheque group, invoice group] and the figures shown.
    static TemplateDataModel settlement(const QString &chequeGroupUuid, const QString &invoiceGroupUuid,
                                        double interestRate, double interest, qint64 dayDifference)
    {
        TemplateDataModel m;
        m.ids = {chequeGroupUuid, invoiceGroupUuid};
        m.custom["interestRate"] = interestRate;
        m.custom["interest"] = interest;
        m.custom["dayDifference"] = dayDifference;
        return m;
    }

    bool operator==(const TemplateDataModel &) const = default;
};

} // namespace korvel

// Travels as a route's extra.
Q_DECLARE_METATYPE(korvel::TemplateDataModel)
