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

// A key holds a value of another type than the one asked for (raised by the accessors that decode
// a text value, such as the change-stamp floors; the typed reads below fall back instead).
class PreferenceTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SharedPreferencesStore {
public:
    // The file the store of this user keeps: <config>/Quenloft/korvel/korvel_preferences.json.
    static QString defaultFilePath();

    // What a preferences file may be. Real files are a few kilobytes of flat keys whose values are
    // at most lists of texts; anything beyond these caps is not ours and would only make every
    // later write slow, so it is read as unreadable.
    static constexpr qint64 maxFileBytes = 4 * 1024 * 1024;
    static constexpr int maxNestingDepth = 32;

    // Opens (or reopens) the process-wide store from defaultFilePath(). A file that cannot be
    // read as a preferences object, or that is over the caps above, is renamed aside with a time
    // suffix, never deleted, so the registry and credentials in it can still be recovered; the
    // store then starts empty. Fails only when the folder cannot be prepared or the unreadable
    // file cannot be moved.
    static Result<void> openShared();

    // The process-wide store; opened on first use when openShared() has not run yet.
    static SharedPreferencesStore &shared();

    explicit SharedPreferencesStore(QString filePath);

    QString filePath() const { return _filePath; }
    // Where an unreadable file was moved at opening, empty when nothing was set aside.
    QString setAsideFile() const { return _setAsideFile; }

    bool contains(const QString &key) const;
    QStringList keys() const;

    // Typed reads: nullopt when absent. A value of another type reads as absent too, with one
    // warning line per key and process, so a hand-edited or damaged entry never stops a caller;
    // the entry itself stays until something is written under its key.
    std::optional<bool> getBool(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<double> getDouble(const QString &key) const; // an integer entry widens
    std::optional<QString> getString(const QString &key) const;
    std::optional<QStringList> getStringList(const QString &key) const;

    // Writes update memory at once; the result tells whether the file was written (a value equal
    // to the stored one, of the same kind, leaves a file that holds it untouched). A failed
    // write keeps the in-memory value for the rest of the process, except a write that would
    // take the file over maxFileBytes: it is refused and memory keeps the earlier value, so the
    // next start can still read the file.
    bool setBool(const QString &key, bool value);
    bool setInt(const QString &key, qint64 value);
    bool setDouble(const QString &key, double value);
    bool setString(const QString &key, const QString &value);
    bool setStringList(const QString &key, const QStringList &value);
    bool remove(const QString &key);
    bool clear();

    // Re-reads the file into memory; the same recovery as at opening.
    Result<void> load();

    // Changes with every load and every write of any store of the process (never repeats), so a
    // reader that saw this value has seen everything the store holds while it is unchanged.
    quint64 revision() const { return _revision; }

    // Copies `content` next to the preferences file as "<file>.<what>-<time>" with owner-only
    // rights, so a damaged value can be recovered by hand. Returns the copy's path, empty when it
    // could not be written.
    QString keepAside(const QString &what, const QByteArray &content) const;

    // Whether `bytes` stays within maxNestingDepth levels of arrays and objects (strings and
    // their escapes are skipped); linear in the size, no recursion.
    static bool nestingWithinCap(const QByteArray &bytes);

private:
    using Json = nlohmann::ordered_json;
    const Json *find(const QString &key) const;
    void warnWrongType(const QString &key, const char *wanted, const Json &value) const;
    bool set(const QString &key, Json value);
    // False when the file was not written; *tooLarge tells a write refused for its size.
    bool persist(bool *tooLarge);

    QString _filePath;
    QString _setAsideFile;
    Json _values = Json::object();
    quint64 _revision = 0;
    // A write failed since the last successful one: the file is behind memory.
    bool _unwritten = false;
    void touch();
};

} // namespace korvel
