#pragma once
// Lets GoogleTest show a QString as its text in failure messages instead of its code units.

#include <QString>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
