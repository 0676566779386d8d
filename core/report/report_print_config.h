#pragma once
// The stored print configuration: business profiles, the printout font size and the date and
// time switches. Immutable values changed through copies; the whole record is written back.
#include <nlohmann/json.hpp>

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace korvel {

enum class ReportFontSize { small, medium, large };
QString reportFontSizeWire(ReportFontSize size);
// Unknown or missing texts read as medium.
ReportFontSize reportFontSizeFromJson(const std::optional<QString> &text);

struct PrintPaymentInfo {
    QString line1, line2, line3;
    static PrintPaymentInfo fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    PrintPaymentInfo copyWith(std::optional<QString> l1 = {}, std::optional<QString> l2 = {},
                              std::optional<QString> l3 = {}) const;
    bool operator==(const PrintPaymentInfo &) const = default;
};

struct PrintFontConfig {
    ReportFontSize size = ReportFontSize::medium;
    static PrintFontConfig fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    bool operator==(const PrintFontConfig &) const = default;
};

struct PrintBusinessProfile {
    qint64 id = 0;
    QString profileName, header, stampMediaId, signatureMediaId, logoMediaId, address, tel, footer;
    PrintPaymentInfo payment;

    static PrintBusinessProfile fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    // The id and the three media ids are always kept.
    struct Changes {
        std::optional<QString> profileName, header, address, tel, footer;
        std::optional<PrintPaymentInfo> payment;
    };
    PrintBusinessProfile copyWith(const Changes &changes) const;
    bool operator==(const PrintBusinessProfile &) const = default;
};

struct ReportPrintConfig {
    std::vector<PrintBusinessProfile> profiles;
    PrintFontConfig fontConfig;
    bool hasDate = true;
    bool hasTime = false;

    // Missing or null members take their defaults (no profiles, medium, date on, time off).
    static ReportPrintConfig fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    // The profile with id 0, else the first, else an empty profile with id 0.
    PrintBusinessProfile activeProfile() const;

    ReportPrintConfig copyWith(std::optional<std::vector<PrintBusinessProfile>> newProfiles = {},
                               std::optional<PrintFontConfig> newFontConfig = {}, std::optional<bool> newHasDate = {},
                               std::optional<bool> newHasTime = {}) const;
    // Every profile with that id replaced by update(profile); order kept.
    ReportPrintConfig withProfile(qint64 profileId, const std::function<PrintBusinessProfile(const PrintBusinessProfile &)> &update) const;

    // The record of a new workspace: two sample profiles, medium, date and time on.
    static ReportPrintConfig defaultRecord();
    bool operator==(const ReportPrintConfig &) const = default;
};

// The paper and font choice of one print.
struct PrintProfileModel {
    QString id = QStringLiteral("current");
    QString name = QStringLiteral("current");
    QString paper = QStringLiteral("a4");
    QString font = QStringLiteral("iranYekan");
    ReportFontSize fontSize = ReportFontSize::medium;
    nlohmann::ordered_json toJson() const;
};

} // namespace korvel
