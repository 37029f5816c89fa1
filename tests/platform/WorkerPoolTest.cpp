#include "platform/WorkerPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <mutex>
#include <new>
#include <numeric>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

TEST(WorkerPool, EveryPieceRunsOnceOnAWorkerBelowTheCount)
{
    for (unsigned workers : {1u, 3u, 8u}) {
        std::vector<std::atomic<int>> runs(1000);
        std::atomic<bool> workerInRange{true};
        std::vector<std::size_t> reports;
        ParallelFor(
            runs.size(),
            [&](std::size_t index, unsigned worker) {
                runs[index]++;
                if (worker >= workers)
                    workerInRange = false;
            },
            workers,
            [&](std::size_t finished) {
                reports.push_back(finished);
                return true;
            });
        for (auto& r : runs)
            ASSERT_EQ(r.load(), 1);
        EXPECT_TRUE(workerInRange.load());
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.back(), runs.size());
        for (std::size_t i = 1; i < reports.size(); ++i)
            EXPECT_LT(reports[i - 1], reports[i]);
    }
}

TEST(WorkerPool, AThrowingPieceStopsTheJobAndIsRethrown)
{
    // Pieces after the failing one wait for it and then take a while, so that a pool that kept
    // handing out pieces would run them all however the threads are scheduled.
    std::atomic<int> ran{0};
    std::atomic<bool> thrown{false};
    EXPECT_THROW(ParallelFor(
                     2000,
                     [&](std::size_t index, unsigned) {
                         ran++;
                         if (index == 5) {
                             thrown = true;
                             throw std::runtime_error("piece failed");
                         }
                         if (index > 5) {
                             while (!thrown.load())
                                 std::this_thread::yield();
                             std::this_thread::sleep_for(std::chrono::milliseconds(2));
                         }
                     },
                     4),
                 std::runtime_error);
    EXPECT_LT(ran.load(), 2000);
}

TEST(WorkerPool, CancelFromTheProgressCallbackStopsHandingOutPieces)
{
    std::atomic<int> ran{0};
    ParallelFor(
        5000,
        [&](std::size_t, unsigned) {
            ran++;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        2, [](std::size_t finished) { return finished < 10; });
    EXPECT_LT(ran.load(), 5000);
}

TEST(WorkerPool, EnvironmentFixesTheWorkerCount)
{
    const char* old = std::getenv("QUELLION_THREADS");
    std::string saved = old ? old : "";
    setenv("QUELLION_THREADS", "1", 1);
    EXPECT_EQ(WorkerCount(), 1u);
    setenv("QUELLION_THREADS", "3", 1);
    EXPECT_EQ(WorkerCount(), 3u);
    setenv("QUELLION_THREADS", "zero", 1);
    EXPECT_GE(WorkerCount(), 1u);
    if (old)
        setenv("QUELLION_THREADS", saved.c_str(), 1);
    else
        unsetenv("QUELLION_THREADS");
}

TEST(WorkerPool, APulseReachesTheCallingThreadWhileAPieceRunsLong)
{
    // The piece ends only once the calling thread has heard three pulses (or after 10 s, when
    // there are none).
    std::atomic<int> pulses{0};
    std::vector<std::size_t> reports;
    ParallelFor(
        1,
        [&](std::size_t, unsigned) {
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (pulses.load() < 3 && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        1,
        [&](std::size_t finished) {
            if (finished == 0)
                ++pulses;
            reports.push_back(finished);
            return true;
        },
        std::chrono::milliseconds(5));
    EXPECT_GE(pulses.load(), 3);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), 1u);
}

TEST(WorkerPool, AThreadThatCannotStartLeavesTheJobToTheWorkersStarted)
{
    // The start fails at the first, the second and the fourth start of four: the system refuses
    // the thread, memory runs short, or anything else is thrown. Every piece still runs once, on a
    // worker that started (the calling thread, as worker 0, when none did), and progress goes on
    // being reported: on the calling thread once before the first piece and after each.
    const std::function<void()> faults[] = {
        [] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); },
        [] { throw std::bad_alloc(); },
        [] { throw 7; },
    };
    for (size_t f = 0; f < std::size(faults); ++f) {
        for (unsigned refused : {0u, 1u, 3u}) {
            SCOPED_TRACE("fault " + std::to_string(f) + ", refused start " + std::to_string(refused));
            SetWorkerStartFault([&](unsigned worker) {
                if (worker == refused)
                    faults[f]();
            });
            std::vector<std::atomic<int>> runs(500);
            std::atomic<unsigned> highestWorker{0};
            std::vector<std::size_t> reports;
            EXPECT_NO_THROW(ParallelFor(
                runs.size(),
                [&](std::size_t index, unsigned worker) {
                    runs[index]++;
                    unsigned seen = highestWorker.load();
                    while (worker > seen && !highestWorker.compare_exchange_weak(seen, worker)) {
                    }
                },
                4,
                [&](std::size_t finished) {
                    reports.push_back(finished);
                    return true;
                },
                std::chrono::milliseconds(1)));
            SetWorkerStartFault(nullptr);
            for (auto& r : runs)
                ASSERT_EQ(r.load(), 1);
            EXPECT_LT(highestWorker.load(), std::max(refused, 1u));
            ASSERT_FALSE(reports.empty());
            EXPECT_EQ(reports.back(), runs.size());
            EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
            if (refused == 0) {
                std::vector<std::size_t> everyCount(runs.size() + 1);
                std::iota(everyCount.begin(), everyCount.end(), std::size_t(0));
                EXPECT_EQ(reports, everyCount);
            }
        }
    }
}
