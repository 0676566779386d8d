#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>
#include <optional>

#include "calculators/cheque_raas_calculator.h"
#include "utils/background_disposal.h"
#include "utils/korvel_utils.h"
#include "utils/year_offsets.h"

using namespace korvel;

namespace {

qint64 localMs(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime).toMSecsSinceEpoch();
}

// What the kept answers must agree with: the day worked out from scratch.
LocalDay fromScratch(qint64 msecs)
{
    LocalDay d;
    d.date = QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime).date();
    d.start = d.date.startOfDay(Qt::LocalTime).toMSecsSinceEpoch();
    d.end = d.date.addDays(1).startOfDay(Qt::LocalTime).toMSecsSinceEpoch();
    return d;
}

} // namespace

// Tehran kept summer time until 2022: on 21 March 2020 the clock jumped from 00:00 to 01:00, and on
// 20 September 2020 it fell back from 24:00 to 23:00, so those days are 23 and 25 hours long.
TEST(LocalDayOf, AgreesWithTheCalendarAcrossClockChangesAndDayEdges)
{
    ASSERT_EQ(QTimeZone::systemTimeZoneId(), QByteArray("Asia/Tehran"));
    const qint64 springStart = QDateTime(QDate(2020, 3, 21), QTime(1, 0), QTimeZone(16200)).toMSecsSinceEpoch();
    const qint64 autumnLastHour = QDateTime(QDate(2020, 9, 20), QTime(23, 30), QTimeZone(12600)).toMSecsSinceEpoch();
    const QList<qint64> instants{
        localMs(2024, 7, 28, 15, 30), localMs(2024, 7, 28), localMs(2024, 7, 28) - 1, localMs(2024, 7, 29) - 1,
        localMs(1965, 1, 2, 23, 59), 0, -1, springStart, springStart - 1, localMs(2020, 3, 21, 12),
        localMs(2020, 9, 20, 12), autumnLastHour, autumnLastHour - 3600000, localMs(2020, 9, 21)};
    // Twice: the second round is answered from what the first kept, within a calendar scope as a
    // reload asks, a nested one included.
    for (int round = 0; round < 2; ++round) {
        std::optional<LocalCalendarScope> scope, nested;
        if (round == 1) {
            scope.emplace();
            nested.emplace();
        }
        for (const qint64 ms : instants) {
            SCOPED_TRACE(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs).toStdString());
            const LocalDay kept = localDayOf(ms);
            const LocalDay expected = fromScratch(ms);
            EXPECT_EQ(kept.date, expected.date);
            EXPECT_EQ(kept.start, expected.start);
            EXPECT_EQ(kept.end, expected.end);
            EXPECT_LE(kept.start, ms);
            EXPECT_LT(ms, kept.end);
        }
    }
    EXPECT_FALSE(localDayOf(localMs(2020, 3, 21, 12)).uniform);
    EXPECT_FALSE(localDayOf(localMs(2020, 9, 20, 12)).uniform);
    EXPECT_TRUE(localDayOf(localMs(2024, 7, 28, 12)).uniform);
}

// On a day whose clock changes, the day start of an instant depends on the offset at the instant
// itself for the invoice rounding, and on the offset at the day's start for the cheque rounding.
TEST(LocalDayOf, DayStartsOnAClockChangeDayFollowTheInstantOrTheMidnight)
{
    const qint64 dayStart = localMs(2020, 9, 20);
    const qint64 beforeChange = localMs(2020, 9, 20, 10);
    const qint64 autumnLastHour = QDateTime(QDate(2020, 9, 20), QTime(23, 30), QTimeZone(12600)).toMSecsSinceEpoch();
    for (int round = 0; round < 2; ++round) {
        // Summer time at 10:00 (+04:30, the July offset): no shift.
        EXPECT_EQ(KorvelUtils::get12OfDay(beforeChange), dayStart);
        // After the change (+03:30, the January offset): no shift either.
        EXPECT_EQ(KorvelUtils::get12OfDay(autumnLastHour), dayStart);
        EXPECT_EQ(ChequeRaasCalculator::get12OfDay(autumnLastHour), dayStart);
        EXPECT_EQ(ChequeRaasCalculator::get12OfDay(localMs(2020, 3, 21, 12)), localDayOf(localMs(2020, 3, 21, 12)).start);
    }
}

TEST(BackgroundDisposal, ReleasesLargeListsElsewhereWithoutTouchingSharedValues)
{
    QStringList kept;
    QStringList big;
    for (int i = 0; i < 5000; ++i)
        big << QStringLiteral("row %1").arg(i);
    kept = big; // shares every string with the list let go
    disposeInBackground(std::move(big));
    EXPECT_TRUE(big.isEmpty());
    waitForBackgroundDisposal();
    ASSERT_EQ(kept.size(), 5000);
    EXPECT_EQ(kept.last(), QStringLiteral("row 4999"));

    std::vector<QString> small{QStringLiteral("a")};
    disposeInBackground(std::move(small));
    EXPECT_TRUE(small.empty());
}
