#pragma once
// The errors of the sync engine, the cursors and the media client: their text form is
// "Exception: " followed by the message.
#include <QString>
#include <stdexcept>

namespace korvel {

class DatastoreException : public std::runtime_error {
public:
    explicit DatastoreException(const QString &message)
        : std::runtime_error(("Exception: " + message).toStdString()), _message(message) {}
    const QString &message() const { return _message; }

private:
    QString _message;
};

// The full text form of any error, as nested messages embed it.
inline QString errorText(const std::exception &e) { return QString::fromUtf8(e.what()); }

} // namespace korvel
