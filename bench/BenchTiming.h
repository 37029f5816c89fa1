// Timing helpers shared by the benchmark programs: a measured call against its reference in the
// same run, the first (cold) pair reported apart from the later (warm) ones.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

// Seconds that one call of f takes.
template <typename F> double SecondsOf(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times `measured` against `reference` in each iteration; the first (cold) pair is reported
// apart, the later ones as the ratio of their sums and as the median of the pairs' ratios.
template <typename M, typename R> void AgainstReference(benchmark::State& state, M&& measured, R&& reference)
{
    double coldMeasured = -1.0, coldReference = 0.0, sumMeasured = 0.0, sumReference = 0.0;
    std::vector<double> ratios, warm;
    for (auto _ : state) {
        const double ref = SecondsOf(reference);
        const double own = SecondsOf(measured);
        state.SetIterationTime(own);
        if (coldMeasured < 0.0) {
            coldMeasured = own;
            coldReference = ref;
        } else {
            sumMeasured += own;
            sumReference += ref;
            warm.push_back(own);
            if (ref > 0.0)
                ratios.push_back(own / ref);
        }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
    };
    if (!ratios.empty())
        state.counters["warm_median_ratio_to_reference"] = median(ratios);
    if (!warm.empty())
        state.counters["warm_median_ms"] = median(warm) * 1e3;
    state.counters["cold_ms"] = coldMeasured * 1e3;
    state.counters["cold_ratio_to_reference"] = coldReference > 0.0 ? coldMeasured / coldReference : 0.0;
    state.counters["reference_ms"] = coldReference * 1e3;
    if (sumReference > 0.0)
        state.counters["warm_ratio_to_reference"] = sumMeasured / sumReference;
}
