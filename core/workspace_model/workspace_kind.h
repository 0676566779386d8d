#pragma once
// The kind of a workspace, kept in the registry by its kind text.
#include <QString>

namespace korvel {

enum class WorkspaceKind {
    licensed, // a team workspace, synchronised with the server
    limited,  // the personal workspace of this installation
};

inline QString workspaceKindText(WorkspaceKind kind)
{
    return kind == WorkspaceKind::licensed ? QStringLiteral("licensed") : QStringLiteral("limited");
}

// Only "licensed" names a team workspace; any other text reads as personal.
inline WorkspaceKind workspaceKindFromText(const QString &text)
{
    return text == QLatin1String("licensed") ? WorkspaceKind::licensed : WorkspaceKind::limited;
}

} // namespace korvel
