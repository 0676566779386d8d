// Raas of 10,000 cheque groups and 10,000 invoice groups of ten rows each, computed by the
// exact calculators and by the same formulas evaluated in plain doubles. Both sides call the
// same day-start and month functions, so the ratio shows the cost of the exact arithmetic. Each run
// is one pass over every group, as a reload makes it: with one local calendar scope. Prints the
// medians of both sides timed in turn, and their ratios, in one line at the end.
#include <benchmark/benchmark.h>

#include <QDate>
#include <QDateTime>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "calculators/cheque_raas_calculator.h"
#include "calculators/factor_raas_calculator.h"
#include "support/bench_support.h"
#include "utils/korvel_utils.h"
#include "utils/year_offsets.h"

using namespace korvel;

namespace {

// Ten rows per group, so each pass over one list touches 100,000 rows.
constexpr int kGroups = 10000;
constexpr int kRows = 10;
// 24 × 60 × 60 × 1000 ms; both doubles formulas turn millisecond gaps into days with it and back
// again.
constexpr qint64 kMsPerDay = 86400000;

// Local midnight of the date, so generated dates land on day starts as the calculators expect.
qint64 dayStart(const QDate &d)
{
    return d.startOfDay(Qt::LocalTime).toMSecsSinceEpoch();
}

// Amounts as people type them: mostly whole thousands, some with a decimal part.
double amount(std::mt19937 &rng)
{
    std::uniform_int_distribution<int> thousands(1, 500000);
    std::uniform_int_distribution<int> cents(0, 99);
    std::uniform_int_distribution<int> kind(0, 4);
    const double whole = thousands(rng) * 1000.0;
    // One amount in five gets cents: thousands 250 gives 250000.0, or 250000.37 when cents draws
    // 37. Cents is drawn only on that branch, so the stream stays the same for a fixed seed.
    return kind(rng) == 0 ? whole + cents(rng) / 100.0 : whole;
}

const std::vector<ChequeGroupListModel> &chequeGroups()
{
    // Built once on first call from a fixed seed, so every run and both sides see the same 10,000
    // groups.
    static const std::vector<ChequeGroupListModel> groups = [] {
        std::mt19937 rng(42);
        std::uniform_int_distribution<int> startDay(0, 3000);
        std::uniform_int_distribution<int> dueDays(-30, 400);
        std::vector<ChequeGroupListModel> out;
        out.reserve(kGroups);
        for (int g = 0; g < kGroups; ++g) {
            ChequeGroupListModel group;
            const QDate start = QDate(2017, 1, 1).addDays(startDay(rng));
            group.offsetDate = dayStart(start);
            group.interestPercent = 3.5;
            for (int r = 0; r < kRows; ++r) {
                CheckDetailsModel c;
                c.price = amount(rng);
                // Due days run from -30, so some cheques fall before the group's offset date and
                // give negative day counts.
                c.date = dayStart(start.addDays(dueDays(rng)));
                group.cheques.push_back(c);
            }
            out.push_back(std::move(group));
        }
        return out;
    }();
    return groups;
}

const std::vector<FactorGroupListModel> &factorGroups()
{
    static const std::vector<FactorGroupListModel> groups = [] {
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> dayOffset(0, 3000);
        std::uniform_int_distribution<int> spread(0, 60);
        std::uniform_int_distribution<int> term(0, 90);
        std::uniform_int_distribution<int> months(1, 6);
        std::uniform_int_distribution<int> monthly(0, 3);
        std::vector<FactorGroupListModel> out;
        out.reserve(kGroups);
        for (int g = 0; g < kGroups; ++g) {
            FactorGroupListModel group;
            const QDate base = QDate(2017, 1, 1).addDays(dayOffset(rng));
            for (int r = 0; r < kRows; ++r) {
                InvoiceDetailsModel row;
                row.price = amount(rng);
                row.date = dayStart(base.addDays(spread(rng)));
                // About one row in four is monthly, with 1 to 6 months; the rest are daily, with 0
                // to 90 days.
                if (monthly(rng) == 0) {
                    row.settlementType = SettlementPeriodEnum::monthly;
                    row.settlementDuration = months(rng);
                } else {
                    row.settlementType = SettlementPeriodEnum::daily;
                    row.settlementDuration = term(rng);
                }
                group.invoices.push_back(row);
            }
            out.push_back(std::move(group));
        }
        return out;
    }();
    return groups;
}

// The cheque formulas in doubles, rounding none, with plus-interest.
std::pair<qint64, double> chequeRaasInDoubles(const ChequeGroupListModel &group)
{
    double priceSum = 0;
    double weighted = 0;
    // Safe to dereference here because chequeGroups sets offsetDate on every group.
    const qint64 base = *group.offsetDate;
    for (const CheckDetailsModel &c : group.cheques) {
        priceSum += c.price;
        const double days = static_cast<double>(c.date - base) / kMsPerDay;
        // Each cheque weighs at least 1 in the mean, but priceSum adds the raw price.
        weighted += days * (c.price >= 1 ? c.price : 1);
    }
    const double mean = weighted / std::max(priceSum, 1.0);
    // Keeps one decimal: a mean of 12.34 gives round(123.4) / 10 = 12.3.
    const double dayCount = std::round(mean * 10) / 10;
    // trunc goes toward zero, so -2.7 days moves the head back 2 days.
    const qint64 head = ChequeRaasCalculator::get12OfDay(base + static_cast<qint64>(std::trunc(dayCount)) * kMsPerDay);
    // Example: 30 days at 3.5% on 1,000,000 gives floor(1 × 35,000) = 35,000 added to the sum.
    const double interest = std::floor(dayCount / 30 * (*group.interestPercent / 100 * priceSum));
    return {head, priceSum + interest};
}

// The invoice formulas in doubles, rounding none, calendar months.
qint64 factorRaasInDoubles(const FactorGroupListModel &group)
{
    double weightSum = 0;
    double termSum = 0;
    double dateSum = 0;
    for (const InvoiceDetailsModel &row : group.invoices) {
        // Weights are at least 1, so with ten rows weightSum is never zero.
        const double weight = row.price > 1 ? row.price : 1;
        // Monthly terms become calendar days counted forward from the row's own date.
        const qint64 term = row.settlementType == SettlementPeriodEnum::monthly
                                ? FactorRaasCalculator::getDaysToMonthsForward(row.date, row.settlementDuration)
                                : row.settlementDuration;
        weightSum += weight;
        termSum += static_cast<double>(term) * weight;
        dateSum += static_cast<double>(row.date) * weight;
    }
    // Example: weights 1000 and 3000 with terms 10 and 30 give (10,000 + 90,000) / 4000 = 25 days.
    const double dayCount = termSum / weightSum;
    const qint64 average = static_cast<qint64>(dateSum / weightSum);
    return KorvelUtils::get12OfDay(average + static_cast<qint64>(std::floor(dayCount)) * kMsPerDay);
}

double chequeExactRun()
{
    // One scope for the whole pass, as a reload holds it, rather than one per group.
    const LocalCalendarScope calendar;
    double sum = 0;
    for (const ChequeGroupListModel &g : chequeGroups()) {
        // No rounding, to match the doubles side.
        const ChequeRaasCalculator calc(g, RoundType::none);
        benchmark::DoNotOptimize(calc.headDate());
        // The doubles counterpart of this total is priceSum plus interest. Summing it keeps each
        // calculator's work in use.
        sum += calc.getPriceSum(true);
    }
    return sum;
}

double chequeDoublesRun()
{
    const LocalCalendarScope calendar;
    double sum = 0;
    for (const ChequeGroupListModel &g : chequeGroups()) {
        const auto [head, total] = chequeRaasInDoubles(g);
        benchmark::DoNotOptimize(head);
        sum += total;
    }
    return sum;
}

qint64 factorExactRun()
{
    const LocalCalendarScope calendar;
    // Rounding none, as in factorRaasInDoubles.
    const FactorRaasOptions options{RoundType::none, false};
    // 10,000 head dates of about 1.5e12 ms each sum to about 1.5e16, well inside qint64.
    qint64 sum = 0;
    for (const FactorGroupListModel &g : factorGroups())
        sum += FactorRaasCalculator::fromInvoiceGroup(g, options).headDate();
    return sum;
}

qint64 factorDoublesRun()
{
    const LocalCalendarScope calendar;
    qint64 sum = 0;
    for (const FactorGroupListModel &g : factorGroups())
        sum += factorRaasInDoubles(g);
    return sum;
}

void BM_ChequeRaasExact(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(chequeExactRun());
    // Items are groups, so the reported rate is groups per second.
    state.SetItemsProcessed(state.iterations() * kGroups);
}

void BM_ChequeRaasDoubles(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(chequeDoublesRun());
    state.SetItemsProcessed(state.iterations() * kGroups);
}

void BM_FactorRaasExact(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(factorExactRun());
    state.SetItemsProcessed(state.iterations() * kGroups);
}

void BM_FactorRaasDoubles(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(factorDoublesRun());
    state.SetItemsProcessed(state.iterations() * kGroups);
}

} // namespace

// Each case reports in milliseconds, the unit the summary line uses.
BENCHMARK(BM_ChequeRaasExact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChequeRaasDoubles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FactorRaasExact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FactorRaasDoubles)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // An odd count, so the rounds have a single middle value.
    constexpr int kRounds = 51;
    // The groups are made, the day lookups filled and both sides run in turn a few times before
    // the rounds that count: the first rounds in turn ran slower on the exact side than the rest.
    bench::sideBySide(chequeExactRun, chequeDoublesRun, 9);
    bench::sideBySide(factorExactRun, factorDoublesRun, 9);
    // The cheque pair, then the invoice pair, each timed side by side on the same machine state.
    const bench::SideBySide cheque = bench::sideBySide(chequeExactRun, chequeDoublesRun, kRounds);
    const bench::SideBySide invoice = bench::sideBySide(factorExactRun, factorDoublesRun, kRounds);
    // The budgets are only printed for the reader; nothing here compares the ratios against them.
    std::printf("medians of %d rounds in turn (fastest-slowest): cheque raas exact %.2f ms (%.2f-%.2f), doubles "
                "%.2f ms (%.2f-%.2f) -> %.2f x (budget 1.5 x); invoice raas exact %.2f ms (%.2f-%.2f), doubles "
                "%.2f ms (%.2f-%.2f) -> %.2f x (budget 1.2 x)\n",
                kRounds, cheque.a, cheque.aMin, cheque.aMax, cheque.b, cheque.bMin, cheque.bMax, cheque.a / cheque.b,
                invoice.a, invoice.aMin, invoice.aMax, invoice.b, invoice.bMin, invoice.bMax, invoice.a / invoice.b);
    // Returns 0 whatever the ratios are; only the printed line reports them.
    return 0;
}
