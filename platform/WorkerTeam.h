// A few threads that help one thread through the row loops of one long job (the sweeps of a
// level's solve, each a few milliseconds), started once for the job. Each call hands the rows out
// in contiguous pieces to whichever thread of the team is free and returns when every piece is
// done, so a loop whose rows are independent gives the same result whatever the team's size and
// however the pieces fell; a sum that must not depend on them adds partials of fixed blocks in
// block order on one thread.
// A helper that cannot start leaves its share to the threads that did, or to the calling thread.
// A helper costs the address space of its small stack, kWorkerTeamStackBytes, and, while the
// loops it runs take nothing from the allocator, no allocator arena of its own.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

inline constexpr std::size_t kWorkerTeamStackBytes = std::size_t{1} << 20;

class CWorkerTeam
{
public:
    // `size` threads in all, the calling thread one of them: size - 1 helpers are started.
    explicit CWorkerTeam(unsigned size);
    ~CWorkerTeam();
    CWorkerTeam(const CWorkerTeam&) = delete;
    CWorkerTeam& operator=(const CWorkerTeam&) = delete;

    // The threads that take rows: the calling thread and the helpers that started.
    unsigned Size() const { return m_threads; }

    // Calls rows(begin, end) on ranges that cover [0, count) once each, on the calling thread and
    // the helpers, and returns when all have ended. Called from one thread at a time. An exception
    // a range throws is rethrown here once all have ended.
    template <typename F> void ForRows(std::size_t count, const F& rows)
    {
        Run(
            count, [](const void* f, std::size_t b, std::size_t e) { (*static_cast<const F*>(f))(b, e); },
            &rows);
    }

private:
    using Body = void (*)(const void*, std::size_t, std::size_t);
    struct Shared;
    void Run(std::size_t count, Body body, const void* context);

    unsigned m_threads = 1;
    std::unique_ptr<Shared> m_shared;
};

// Runs rows(begin, end) over [0, count) on the team, or on the calling thread alone without one.
template <typename F> void ForRows(CWorkerTeam* team, std::size_t count, const F& rows)
{
    if (team != nullptr)
        team->ForRows(count, rows);
    else if (count > 0)
        rows(std::size_t{0}, count);
}

// For tests of a system that refuses threads: called before each helper of a team is started,
// with its index from 0; it may throw (std::system_error, std::bad_alloc, ...) as the start
// would. Empty: nothing is called.
void SetWorkerTeamStartFault(std::function<void(unsigned helper)> fault);
