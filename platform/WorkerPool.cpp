#include "platform/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace
{

std::function<void(unsigned)>& StartFault()
{
    static std::function<void(unsigned)> fault;
    return fault;
}

// Every piece on the calling thread, reporting after each. A pulse cannot come while a piece runs
// here, so with a pulse the report also comes once before the first piece: a window waiting on
// the job repaints before the work holds its thread.
void RunOnCaller(std::size_t count, const std::function<void(std::size_t, unsigned)>& piece,
                 const std::function<bool(std::size_t)>& finished, std::chrono::milliseconds pulse)
{
    if (finished && pulse.count() > 0 && !finished(0))
        return;
    for (std::size_t index = 0; index < count; ++index) {
        piece(index, 0);
        if (finished && !finished(index + 1))
            return;
    }
}

} // namespace

void SetWorkerStartFault(std::function<void(unsigned worker)> fault)
{
    StartFault() = std::move(fault);
}

unsigned WorkerCount()
{
    if (const char* text = std::getenv("QUELLION_THREADS")) {
        unsigned value = 0;
        const char* end = text + std::strlen(text);
        auto [ptr, ec] = std::from_chars(text, end, value);
        if (ec == std::errc() && ptr == end && value > 0)
            return std::min(value, 256u);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

void ParallelFor(std::size_t count, const std::function<void(std::size_t, unsigned)>& piece, unsigned workers,
                 const std::function<bool(std::size_t)>& finished, std::chrono::milliseconds pulse)
{
    if (count == 0)
        return;
    if (workers == 0)
        workers = WorkerCount();
    workers = static_cast<unsigned>(std::min<std::size_t>(workers, count));

    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t ended = 0;
    unsigned running = workers;
    std::exception_ptr failure;

    auto work = [&](unsigned worker) {
        for (;;) {
            if (stop.load())
                break;
            const std::size_t index = next.fetch_add(1);
            if (index >= count)
                break;
            try {
                piece(index, worker);
            } catch (...) {
                std::lock_guard<std::mutex> lock(mutex);
                if (!failure)
                    failure = std::current_exception();
                stop = true;
            }
            std::lock_guard<std::mutex> lock(mutex);
            ++ended;
            changed.notify_all();
        }
        std::lock_guard<std::mutex> lock(mutex);
        --running;
        changed.notify_all();
    };

    std::vector<std::thread> threads;
    threads.reserve(workers);
    for (unsigned w = 0; w < workers; ++w) {
        try {
            if (StartFault())
                StartFault()(w);
            threads.emplace_back(work, w);
        } catch (...) {
            // The system gives no more threads (a process or address-space limit, no memory for
            // the thread's state): the ones started take every piece. Nothing may leave here
            // while a started thread still runs on this frame.
            std::lock_guard<std::mutex> lock(mutex);
            running -= workers - w;
            break;
        }
    }
    if (threads.empty()) {
        RunOnCaller(count, piece, finished, pulse);
        return;
    }

    // The calling thread reports progress as pieces end; it takes no piece itself so that a
    // progress window on it stays responsive.
    std::size_t reported = 0;
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            const auto moved = [&] { return ended != reported || running == 0; };
            bool pulsed = false;
            if (finished && pulse.count() > 0)
                pulsed = !changed.wait_for(lock, pulse, moved);
            else
                changed.wait(lock, moved);
            const std::size_t now = ended;
            const bool done = running == 0;
            if (finished && (now != reported || pulsed)) {
                lock.unlock();
                if (!finished(now))
                    stop = true;
                lock.lock();
            }
            reported = now;
            if (done && ended == reported)
                break;
        }
    }
    for (std::thread& thread : threads)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}
