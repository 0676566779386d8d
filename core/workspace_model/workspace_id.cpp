/*
 * Builds and checks workspace ids. generate combines the current time with 40 random bits,
 * fromParts formats the two numbers in base 36, and isValid tests the shape.
 */
#include "workspace_model/workspace_id.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace korvel {

QString WorkspaceId::toBase36(quint64 value)
{
    return QString::number(value, 36).toLower();
}

QString WorkspaceId::fromParts(qint64 epochMs, quint64 random40)
{
    // Only the low 40 bits are kept. Padding to 8 digits is enough because 36^8 (about 2.8e12)
    // exceeds 2^40 (about 1.1e12).
    const quint64 random = random40 & ((quint64(1) << 40) - 1);
    // A negative time clamps to 0, giving "W-0-…".
    return QStringLiteral("W-") + toBase36(quint64(qMax<qint64>(epochMs, 0))) + QLatin1Char('-')
         + toBase36(random).rightJustified(8, QLatin1Char('0'));
}

QString WorkspaceId::generate()
{
    // QRandomGenerator::system() draws from the operating system's secure source.
    QRandomGenerator *rng = QRandomGenerator::system();
    // 8 high bits (0–255) above the 32 random low bits make the 40 bits fromParts uses.
    const quint64 high = rng->bounded(256u);
    const quint64 low = rng->generate();
    return fromParts(QDateTime::currentMSecsSinceEpoch(), (high << 32) | low);
}

bool WorkspaceId::isValid(const QString &name)
{
    static const QRegularExpression shape(QStringLiteral("^W-[0-9a-z]+-[0-9a-z]+$"));
    return shape.match(name).hasMatch();
}

} // namespace korvel
