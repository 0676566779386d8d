#pragma once
// The errors the database layer raises besides SQLite's own (SQLite::Exception).
#include <stdexcept>
#include <string>

namespace korvel {

// A write refused by the integrity check before any SQL was built.
class InvalidDataException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The database was used in a state that does not allow it (nothing mounted, closed, newer schema).
class DatabaseStateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A stored or received value that does not fit its column or field (NULL in a NOT NULL column,
// a JSON value of the wrong type, a name that is no value of its enum).
class DataFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace korvel
