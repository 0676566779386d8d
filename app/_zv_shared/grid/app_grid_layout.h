#pragma once
// The column layout of a grid (per field key: position, width, hidden flag, frozen side) and the
// store that keeps it between runs. The grid saves its layout after every change the user makes
// and applies the stored one when it gets its columns, so a list keeps its look through a restart.
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "_zv_shared/grid/app_grid_column.h"

namespace korvel {

struct AppGridColumnState {
    QString field;
    int position = 0;
    double width = 0;
    bool hidden = false;
    AppGridFrozen frozen = AppGridFrozen::none;
    bool operator==(const AppGridColumnState &) const = default;
};

struct AppGridColumnLayout {
    QList<AppGridColumnState> columns; // in display order

    const AppGridColumnState *find(const QString &field) const;
    // {"<field>": {"order": 0, "width": 150.0, "isHidden": false, "froze": "none"}, ...}: the form
    // the preferences keep under "chequeColumnsOrder" and "factorColumnsOrder".
    QString toJson() const;
    // Unreadable text gives nullopt; entries without a usable field are skipped.
    static std::optional<AppGridColumnLayout> fromJson(const QString &json);
    bool operator==(const AppGridColumnLayout &) const = default;
};

class AppGridLayoutStore {
public:
    virtual ~AppGridLayoutStore() = default;
    virtual std::optional<QString> load(const QString &key) const = 0;
    virtual void save(const QString &key, const QString &json) = 0;
};

// Keeps layouts for the life of the object (tests, screens that need no persistence).
class MemoryGridLayoutStore : public AppGridLayoutStore {
public:
    std::optional<QString> load(const QString &key) const override;
    void save(const QString &key, const QString &json) override;

private:
    QHash<QString, QString> _values;
};

// Keeps layouts in the preferences store under the key, formed like every setting key (the
// development prefix applies), e.g. "chequeColumnsOrder".
class PreferenceGridLayoutStore : public AppGridLayoutStore {
public:
    std::optional<QString> load(const QString &key) const override;
    void save(const QString &key, const QString &json) override;
};

} // namespace korvel
