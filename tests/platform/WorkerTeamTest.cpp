/*
 * Drives worker teams of several sizes over row counts and checks that the half-open ranges handed
 * to a job cover each row exactly once. RowCalls serves as the probe: it is passed as the job,
 * counts calls per row while the threads run, and is read through EachOnce after ForRows has
 * returned. Start failures are injected through a hook that has to be in place before the team is
 * constructed, because the constructor starts the helpers and settles Size.
 */
#include "platform/WorkerTeam.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace
{

// Counts the calls of every row of [0, count) on a team.
struct RowCalls {
    // Atomic because ranges run on several threads at once, and mutable because the call operator
    // is const.
    mutable std::vector<std::atomic<int>> calls;
    mutable std::atomic<bool> overlapped{false};

    explicit RowCalls(size_t count) : calls(count) {}
    void operator()(size_t begin, size_t end) const
    {
        // Marks an empty range or one past the last row; rows given out twice show in the counts
        // instead. With no rows, a call with (0, 0) would set it too, so EachOnce then also proves
        // that the job was not called.
        if (begin >= end || end > calls.size())
            overlapped = true;
        // The second bound keeps a bad range from writing outside the vector, so it ends as a
        // failed expectation and not as a crash.
        for (size_t r = begin; r < end && r < calls.size(); ++r)
            calls[r]++;
    }
    bool EachOnce() const
    {
        for (const std::atomic<int>& c : calls)
            if (c.load() != 1)
                return false;
        return !overlapped.load();
    }
};

TEST(WorkerTeam, EveryRowRunsOnceWhateverTheTeamAndTheRowCount)
{
    for (const unsigned size : {0u, 1u, 2u, 3u, 8u}) {
        CWorkerTeam team(size);
        // The calling thread is a member of the team, so a size of 0 still gives 1.
        EXPECT_EQ(team.Size(), size == 0 ? 1u : size);
        // The counts include fewer rows than threads (7 rows for 8) and uneven splits (100003 rows
        // for 8 leave 3 over).
        for (const size_t count :
             {size_t{0}, size_t{1}, size_t{2}, size_t{7}, size_t{1000}, size_t{100003}}) {
            RowCalls rows(count);
            team.ForRows(count, rows);
            EXPECT_TRUE(rows.EachOnce()) << "team " << size << ", " << count << " rows";
        }
    }
}

// Jobs one after the other as a solve gives them: none may see rows of another, however late a
// helper wakes for it.
TEST(WorkerTeam, JobsBackToBackEachTakeTheirOwnRows)
{
    CWorkerTeam team(4);
    std::vector<int> value(997, 0);
    for (int job = 1; job <= 20000; ++job) {
        // Job 1 has 2 rows, job 996 has all 997, and job 997 wraps round to 1, so a range left
        // from a neighbouring job would hit wrong rows.
        const size_t count = 1 + static_cast<size_t>(job) % value.size();
        team.ForRows(count, [&](size_t begin, size_t end) {
            // Plain ints suffice only while ranges of one job never overlap and ForRows returns
            // after the last of them has ended.
            for (size_t r = begin; r < end; ++r)
                value[r] += job;
        });
    }
    // Row r took every job whose count reached past it.
    for (size_t r = 0; r < value.size(); ++r) {
        // Row 0 takes every job, 20000 * 20001 / 2 = 200010000, which still fits the int it is
        // summed in.
        long long expected = 0;
        for (int job = 1; job <= 20000; ++job)
            if (r < 1 + static_cast<size_t>(job) % value.size())
                expected += job;
        ASSERT_EQ(value[r], expected) << r;
    }
}

TEST(WorkerTeam, ARangeThatThrowsIsRethrownOnceAllHaveEndedAndTheTeamGoesOn)
{
    CWorkerTeam team(4);
    std::atomic<int> ended{0};
    EXPECT_THROW(team.ForRows(400,
                              [&](size_t begin, size_t end) {
                                  // However the 400 rows are split, just one range holds row 200,
                                  // so one range throws and the others add their lengths.
                                  if (begin <= 200 && 200 < end)
                                      throw std::runtime_error("row 200");
                                  ended += static_cast<int>(end - begin);
                              }),
                 std::runtime_error);
    EXPECT_LT(ended.load(), 400); // the throwing range added nothing
    RowCalls rows(5000);
    team.ForRows(rows.calls.size(), rows);
    EXPECT_TRUE(rows.EachOnce());
}

// Helpers the system refuses, for whatever reason, leave their rows to the threads that started;
// with none started the calling thread takes every row.
TEST(WorkerTeam, HelpersThatCannotStartLeaveTheirRowsToTheOthers)
{
    const struct {
        const char* what;
        unsigned asked;
        std::set<unsigned> refused;
        // The helpers that started plus the calling thread: 4 asked means helpers 0 to 2, and
        // without helper 1 that leaves 2 + 1 = 3.
        unsigned size;
    } cases[] = {
        {"no thread for helper 1", 4, {1}, 3},
        {"helpers 0 and 2 of 4 refused", 5, {0, 2}, 3},
        {"every helper refused", 8, {0, 1, 2, 3, 4, 5, 6}, 1},
    };
    for (const auto& c : cases) {
        int faults = 0;
        SetWorkerTeamStartFault([&](unsigned helper) {
            if (!c.refused.count(helper))
                return;
            // The count runs on through a case, so successive refusals throw different types; the
            // seven of the last case go through all three.
            switch (faults++ % 3) {
            case 0:
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            case 1:
                throw std::bad_alloc();
            default:
                throw std::runtime_error("no thread");
            }
        });
        {
            CWorkerTeam team(c.asked);
            SetWorkerTeamStartFault(nullptr);
            EXPECT_EQ(team.Size(), c.size) << c.what;
            const std::thread::id caller = std::this_thread::get_id();
            std::atomic<bool> elsewhere{false};
            RowCalls rows(20000);
            team.ForRows(rows.calls.size(), [&](size_t begin, size_t end) {
                if (std::this_thread::get_id() != caller)
                    elsewhere = true;
                rows(begin, end);
            });
            EXPECT_TRUE(rows.EachOnce()) << c.what;
            if (c.size == 1) {
                EXPECT_FALSE(elsewhere.load()) << c.what;
            }
        }
        SetWorkerTeamStartFault(nullptr);
    }
}

TEST(WorkerTeam, WithoutATeamTheRowsRunOnTheCallingThreadInOneRange)
{
    std::vector<std::pair<size_t, size_t>> ranges;
    ForRows(nullptr, 12, [&](size_t begin, size_t end) { ranges.emplace_back(begin, end); });
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0], std::make_pair(size_t{0}, size_t{12}));
    // A call for zero rows would empty the vector, so the size staying 1 shows that none was made.
    ForRows(nullptr, 0, [&](size_t, size_t) { ranges.clear(); });
    EXPECT_EQ(ranges.size(), 1u);
}

} // namespace
