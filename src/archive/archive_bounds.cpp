/*
 * Turns the reason a look inside an archive fell short into words for a status line, quoting the
 * bounds it was given rather than the defaults.
 */
#include "archive/archive_bounds.h"

namespace brindle {

namespace {

// Rounds down: 26,214,400 bytes give "25 MiB", but 1,572,864 give "1 MiB".
QString mebibytes(quint64 bytes)
{
    return QString::number(bytes >> 20) + QStringLiteral(" MiB");
}

} // namespace

QString shortfallReason(ArchiveShortfall shortfall, const QString &member,
                        const ArchiveBounds &bounds)
{
    switch (shortfall) {
    case ArchiveShortfall::None:
        return {};
    case ArchiveShortfall::MemberTooLarge:
        // Both texts go into one arg call, so a "%2" within a member's name is not taken for a
        // placeholder.
        return QStringLiteral("%1 is larger than %2").arg(member, mebibytes(bounds.memberBytes));
    case ArchiveShortfall::TotalTooLarge:
        return QStringLiteral("it expands to more than %1").arg(mebibytes(bounds.totalBytes));
    case ArchiveShortfall::TooDeep:
        return QStringLiteral("%1 lies more than %2 archives deep")
            .arg(member, QString::number(bounds.depth));
    case ArchiveShortfall::TooManyMembers:
        return QStringLiteral("it holds more than %1 members").arg(bounds.members);
    case ArchiveShortfall::Bomb:
        return QStringLiteral("it expands to more than %1 times its size, as a bomb does")
            .arg(bounds.bombRatio);
    case ArchiveShortfall::Encrypted:
        return QStringLiteral("%1 is encrypted").arg(member);
    case ArchiveShortfall::Damaged:
        return member.isEmpty() ? QStringLiteral("it is damaged")
                                : QStringLiteral("it is damaged at %1").arg(member);
    }
    // Reached by a value outside the enumeration; without a default label, compilers can warn of
    // an unhandled enumerator.
    return {};
}

} // namespace brindle
