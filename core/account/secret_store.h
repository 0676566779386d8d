#pragma once
// Where the account's secrets (api token, auth token, refresh tokens) live: the desktop's secret
// service when one answers, otherwise a file of their own that only the user may read, beside the
// preferences file. Never the preferences file itself, never a log line.
//
// The values are read once per process into memory (load()); reads after that are synchronous,
// and every write updates memory at once and then the backend.
#include <QHash>
#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>
#include <optional>

namespace korvel {

class SecretStore : public QObject {
    Q_OBJECT
public:
    enum class Backend { none, secretService, file };

    static SecretStore &shared();

    // The owner-only file used where no secret service runs.
    static QString fallbackFilePath();
    // The file is a small JSON object; anything larger is not ours.
    static constexpr qint64 maxFileBytes = 64 * 1024;

    // Reads the secrets once; later calls return at once. Concurrent callers wait for the first.
    QCoro::Task<void> load();
    bool isLoaded() const { return _loaded; }
    Backend backend() const { return _backend; }

    std::optional<QString> value(const QString &key) const;
    // A null value removes the key.
    void setValue(const QString &key, const std::optional<QString> &value);

    // Forgets the in-memory copy, so the next load() reads the backend again as a new process would.
    void unload();

    // How long the secret service may take to answer before the file is used instead.
    static constexpr int secretServiceTimeoutMs = 5000;

Q_SIGNALS:
    void loaded();

private:
    SecretStore() = default;
    QCoro::Task<bool> readSecretService();
    void persist();
    bool writeFile() const;
    void readFile();

    QHash<QString, QString> _values;
    bool _loaded = false;
    bool _loading = false;
    Backend _backend = Backend::none;
};

} // namespace korvel
