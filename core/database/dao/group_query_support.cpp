/*
 * Builds the pieces of a group listing's SQL: the LIKE pattern from a search text, runs of
 * placeholders, the distinct colour names of a filter, and the WHERE clause that joins the search
 * alternatives with the live-groups test. Every piece that holds user text carries it as a bound
 * argument, pushed to the condition's args in the same order as its '?' appears in the clause.
 */
#include "database/dao/group_query_support.h"

#include "database/dao/group_loader.h"

namespace korvel::group_query {

std::optional<QString> likePattern(const std::optional<QString> &searchText)
{
    if (!searchText || searchText->trimmed().isEmpty())
        return std::nullopt;
    // Only bound as a parameter, never spliced into the statement; '%' and '_' the user types keep
    // their LIKE meaning, so a lone "%" lists every live group.
    return QLatin1Char('%') + searchText->toLower() + QLatin1Char('%');
}

// n = 0 yields an empty string.
QString placeholders(qsizetype n)
{
    QString out;
    // Three characters per placeholder is enough, since each one after the first adds ", ?" and
    // the first adds only "?"; n = 3 gives "?, ?, ?", seven characters within the nine reserved.
    out.reserve(n * 3);
    for (qsizetype i = 0; i < n; ++i)
        out += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    return out;
}

QStringList colorNames(const QList<ColorTagType> &colors)
{
    QStringList names;
    for (ColorTagType c : colors) {
        const QString name = enumName(c);
        // Repeats are dropped so each name binds one placeholder, and the order of first
        // appearance is kept.
        if (!names.contains(name))
            names << name;
    }
    return names;
}

GroupCondition searchCondition(const std::optional<QString> &pattern, const QStringList &columns,
                               const char *detailTable, const char *parentColumn)
{
    GroupCondition c;
    if (pattern) {
        QStringList alternatives;
        for (const QString &column : columns) {
            // Each searched column gets its own '?' and its own copy of the pattern, so args stays
            // aligned with the placeholders in clause order.
            alternatives << QStringLiteral("lower(\"g\".%1) LIKE ?").arg(quoteIdentifier(column));
            c.args.push_back(*pattern);
        }
        // With a detail table, a group also matches when one of its live detail rows has a
        // matching description, tied to the group through the parent column and the group's uuid.
        if (detailTable) {
            alternatives << QStringLiteral("\"g\".\"uuid\" IN (SELECT \"s\".%1 FROM %2 AS \"s\" WHERE \"s\".\"is_deleted\" "
                                           "IS NOT 1 AND lower(\"s\".\"description\") LIKE ?)")
                                .arg(quoteIdentifier(QString::fromLatin1(parentColumn)),
                                     quoteIdentifier(QString::fromLatin1(detailTable)));
            c.args.push_back(*pattern);
        }
        // The brackets make the OR bind before the trailing AND with the live-groups test; without
        // a pattern the clause is only that test.
        c.where = QLatin1Char('(') + alternatives.join(QStringLiteral(" OR ")) + QStringLiteral(") AND ");
    }
    c.where += liveGroupsOnly();
    return c;
}

} // namespace korvel::group_query
