// Timing helpers shared by the benchmark programs: a measured call against its reference in the
// same run, the first (cold) pair reported apart from the later (warm) ones.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <sys/resource.h>
#include <vector>

// Seconds that one call of f takes.
template <typename F> double SecondsOf(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor seconds the process has used so far, on all its threads.
inline double ProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The median of the values (the mean of the middle two for an even count); 0 when empty.
inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2.0;
}

// Times `measured` against `reference` in each iteration, after `prepare` (untimed); the first
// (cold) pair is reported apart, the later ones as the ratio of their sums and as the medians of
// the pairs' times and ratios.
template <typename M, typename R, typename P>
void AgainstReference(benchmark::State& state, M&& measured, R&& reference, P&& prepare)
{
    double coldMeasured = -1.0, coldReference = 0.0, sumMeasured = 0.0, sumReference = 0.0;
    std::vector<double> warmRatios, warmSeconds;
    for (auto _ : state) {
        prepare();
        const double ref = SecondsOf(reference);
        const double own = SecondsOf(measured);
        state.SetIterationTime(own);
        if (coldMeasured < 0.0) {
            coldMeasured = own;
            coldReference = ref;
        } else {
            sumMeasured += own;
            sumReference += ref;
            warmSeconds.push_back(own);
            if (ref > 0.0)
                warmRatios.push_back(own / ref);
        }
    }
    if (!warmSeconds.empty())
        state.counters["warm_median_ms"] = Median(warmSeconds) * 1e3;
    if (!warmRatios.empty())
        state.counters["warm_median_ratio"] = Median(warmRatios);
    state.counters["cold_ms"] = coldMeasured * 1e3;
    state.counters["cold_ratio_to_reference"] = coldReference > 0.0 ? coldMeasured / coldReference : 0.0;
    state.counters["reference_ms"] = coldReference * 1e3;
    if (sumReference > 0.0)
        state.counters["warm_ratio_to_reference"] = sumMeasured / sumReference;
}

template <typename M, typename R> void AgainstReference(benchmark::State& state, M&& measured, R&& reference)
{
    AgainstReference(state, measured, reference, [] {});
}
