#pragma once
// The description of a report template ("info.json" of its package) and its filter parameters.
// The application shows no filter form: the parameters are read, kept and handed to the template.
#include "report/localized_text.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace korvel {

// The current user-interface language code ("fa" or "en").
using LocaleProvider = std::function<QString()>;

// An "info.json" that cannot be read: wrong JSON type, missing required member, unknown filter type.
class ReportTemplateFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class ReportFilterType { groupCheckbox, groupRadio, numeric, datePicker, list, textFieldInput, switchToggle };
QString reportFilterTypeWire(ReportFilterType type);

class ReportFilterParam {
public:
    virtual ~ReportFilterParam() = default;
    // Picks the kind by "type"; texts given as language objects are resolved first (in the
    // provider's language; left as they are without a provider).
    static std::shared_ptr<ReportFilterParam> fromJson(const nlohmann::ordered_json &json,
                                                       const LocaleProvider &localeProvider = {});
    nlohmann::ordered_json toJson() const;

    ReportFilterType type = ReportFilterType::switchToggle;
    QString id;
    QString title;
    bool required = false;
    std::optional<QString> componentArgs, icon, validationRegex, validationError;

protected:
    virtual void readKind(const nlohmann::ordered_json &json) = 0;
    virtual void writeKind(nlohmann::ordered_json &json) const = 0;
};

struct ReportFilterCheckboxOption {
    QString id, value, title;
    bool checked = false;
};
struct ReportFilterRadioOption {
    QString id, value, title;
    bool checked = false;
    std::vector<std::shared_ptr<ReportFilterParam>> items;
};
struct ReportFilterListOption {
    QString value, title;
    qint64 index = 0;
    bool selected = false;
};

class ReportFilterGroupCheckboxParam : public ReportFilterParam {
public:
    std::vector<ReportFilterCheckboxOption> items;
protected:
    void readKind(const nlohmann::ordered_json &json) override;
    void writeKind(nlohmann::ordered_json &json) const override;
};
class ReportFilterGroupRadioParam : public ReportFilterParam {
public:
    std::vector<ReportFilterRadioOption> items;
protected:
    void readKind(const nlohmann::ordered_json &json) override;
    void writeKind(nlohmann::ordered_json &json) const override;
};
class ReportFilterNumericParam : public ReportFilterParam {
public:
    bool hasFloating = false;
    std::optional<double> defaultValue;
    QString mask = QStringLiteral("%s");
protected:
    void readKind(const nlohmann::ordered_json &json) override;
    void writeKind(nlohmann::ordered_json &json) const override;
};
class ReportFilterDatePickerParam : public ReportFilterParam {
public:
    bool hasDateChipsSuggestion = true;
    std::optional<QString> dateFromDefaultValue, dateToDefaultValue;
protected:
    void readKind(const nlohmann::ordered_json &json) override;
    void writeKind(nlohmann::ordered_json &json) const override;
};
class ReportFilterListParam : public ReportFilterParam {
public:
    std::vector<ReportFilterListOption> items;
    std::optional<QString> query;
    bool allowSelectAll = false, multiple = false, searchEnabled = true;
    qint64 minSelection = 0, maxSelection = 0;
    std::optional<QString> subtitle;
protected:
    void readKind(const nlohmann::ordered_json &json) override;
    void writeKind(nlohmann::ordered_json &json) const override;
};
class ReportFilterTextFieldParam : public ReportFilterParam {
public:
    QString defaultValue;
    std::optional<QString> hint;
    std::optional<qint64> maxLength;
protected:
    void readKind(const nlohmann::ordered_json &json) override;
    void writeKind(nlohmann::ordered_json &json) const override;
};
class ReportFilterSwitchParam : public ReportFilterParam {
public:
    bool defaultValue = false;
protected:
    void readKind(const nlohmann::ordered_json &json) override;
    void writeKind(nlohmann::ordered_json &json) const override;
};

struct ReportExportOption {
    QString title;
    QString key;
};

struct ReportBlogModel {
    QStringList images;
    LocalizedText description;
};

class ReportTemplateModel {
public:
    // Throws ReportTemplateFormatError when the description cannot be read.
    static ReportTemplateModel fromJson(const nlohmann::ordered_json &json, const LocaleProvider &localeProvider);
    nlohmann::ordered_json toJson() const;
    // toJson with the title and section resolved to plain texts.
    nlohmann::ordered_json toRenderJson() const;

    // Resolved in the current language; empty when nothing resolves.
    QString title() const;
    std::optional<QString> section() const;

    QString id;
    LocalizedText titleText;
    LocalizedText sectionText;
    QStringList categories;
    QStringList papers;
    QStringList fonts;
    std::vector<ReportExportOption> exports;
    std::optional<qint64> maxRecords;
    std::optional<QString> minAppVersion;
    qint64 displayOrder = 1000;
    std::optional<ReportBlogModel> blog;
    std::vector<std::shared_ptr<ReportFilterParam>> filterParams;
    std::optional<QString> icon;
    LocaleProvider localeProvider;
};

} // namespace korvel
