#pragma once
// What a feature hands to the template list when it prints: the uuids of the records in the order
// the template category expects ("check_group": the one group; "check_group_list": the chosen
// groups; ...), and optional extra values for the template.
#include <QMetaType>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace korvel {

struct TemplateDataModel {
    QStringList ids;
    std::optional<QVariantMap> custom;

    bool operator==(const TemplateDataModel &) const = default;
};

} // namespace korvel

Q_DECLARE_METATYPE(korvel::TemplateDataModel)
