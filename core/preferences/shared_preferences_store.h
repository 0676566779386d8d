#pragma once
// The process-wide typed key-value store behind every setting: one JSON object in one file under
// the user's configuration folder, with an in-memory copy. Reads are served from memory; a write
// changes memory at once and then rewrites the file atomically.
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <memory>
#include <optional>
#include <stdexcept>

#include "shared/failure_model.h"

namespace korvel {

// A key holds a value of another type than the one asked for.
class PreferenceTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SharedPreferencesStore {
public:
    // The file the store of this user keeps: <config>/Quenloft/korvel/korvel_preferences.json.
    static QString defaultFilePath();

    // Opens (or reopens) the process-wide store from defaultFilePath(). A file that cannot be
    // read as a preferences object is renamed aside with a time suffix, never deleted, so the
    // registry and credentials in it can still be recovered; the store then starts empty.
    // Fails only when the folder cannot be prepared or the unreadable file cannot be moved.
    static Result<void> openShared();

    // The process-wide store; opened on first use when openShared() has not run yet.
    static SharedPreferencesStore &shared();

    explicit SharedPreferencesStore(QString filePath);

    QString filePath() const { return _filePath; }
    // Where an unreadable file was moved at opening, empty when nothing was set aside.
    QString setAsideFile() const { return _setAsideFile; }

    bool contains(const QString &key) const;
    QStringList keys() const;

    // Typed reads: nullopt when absent; PreferenceTypeError when present with another type.
    std::optional<bool> getBool(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<double> getDouble(const QString &key) const; // an integer entry widens
    std::optional<QString> getString(const QString &key) const;
    std::optional<QStringList> getStringList(const QString &key) const;

    // Writes update memory at once; the result tells whether the file was written. A failed
    // write keeps the in-memory value for the rest of the process.
    bool setBool(const QString &key, bool value);
    bool setInt(const QString &key, qint64 value);
    bool setDouble(const QString &key, double value);
    bool setString(const QString &key, const QString &value);
    bool setStringList(const QString &key, const QStringList &value);
    bool remove(const QString &key);
    bool clear();

    // Re-reads the file into memory; the same recovery as at opening.
    Result<void> load();

private:
    using Json = nlohmann::ordered_json;
    const Json *find(const QString &key) const;
    bool set(const QString &key, Json value);
    bool persist();

    QString _filePath;
    QString _setAsideFile;
    Json _values = Json::object();
};

} // namespace korvel
