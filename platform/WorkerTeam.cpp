#include "platform/WorkerTeam.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <mutex>
#include <pthread.h>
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

// A job's rows go out in this many pieces a thread, taken by whoever is free: a thread the system
// runs late (a busy machine) leaves its share to the others instead of holding the job up.
constexpr uint32_t kPiecesPerThread = 4;
constexpr uint32_t kMaxPieces = 0xffff;

// Sweeps follow each other within microseconds: a thread waits this long awake before it sleeps,
// so that the next one finds it ready.
constexpr std::chrono::microseconds kSpin(50);

void Relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Waits until `word` no longer holds `value`.
void WaitWhile(const std::atomic<uint32_t>& word, uint32_t value)
{
    const auto until = std::chrono::steady_clock::now() + kSpin;
    for (unsigned n = 1; word.load(std::memory_order_acquire) == value; ++n) {
        if (n % 64 == 0 && std::chrono::steady_clock::now() > until) {
            word.wait(value, std::memory_order_acquire);
            return;
        }
        Relax();
    }
}

// The claim word: the job's generation, its piece count and the next piece to take.
constexpr uint64_t Claim(uint32_t generation, uint32_t pieces, uint32_t next)
{
    return static_cast<uint64_t>(generation) << 32 | static_cast<uint64_t>(pieces) << 16 | next;
}
constexpr uint32_t GenerationOf(uint64_t claim)
{
    return static_cast<uint32_t>(claim >> 32);
}
constexpr uint32_t PiecesOf(uint64_t claim)
{
    return static_cast<uint32_t>(claim >> 16) & 0xffff;
}
constexpr uint32_t NextOf(uint64_t claim)
{
    return static_cast<uint32_t>(claim) & 0xffff;
}

} // namespace

void SetWorkerTeamStartFault(std::function<void(unsigned helper)> fault)
{
    StartFault() = std::move(fault);
}

struct CWorkerTeam::Shared {
    struct Helper {
        Shared* shared;
        pthread_t thread;
    };

    std::vector<std::unique_ptr<Helper>> helpers;
    std::atomic<uint32_t> generation{0}; // moves on with each job; the helpers sleep on it
    std::atomic<uint64_t> claim{0};
    std::atomic<uint32_t> done{0}; // pieces of the job ended
    std::atomic<bool> quit{false};
    // The job's; written only while no piece of the last job is left or running.
    Body body = nullptr;
    const void* context = nullptr;
    std::size_t count = 0;
    std::mutex failureMutex;
    std::exception_ptr failure;

    // Takes pieces of job `job` until none is left or another job has begun.
    void TakePieces(uint32_t job)
    {
        uint64_t c = claim.load(std::memory_order_acquire);
        while (GenerationOf(c) == job && NextOf(c) < PiecesOf(c)) {
            if (!claim.compare_exchange_weak(c, c + 1, std::memory_order_acq_rel, std::memory_order_acquire))
                continue;
            const uint32_t piece = NextOf(c), pieces = PiecesOf(c);
            const std::size_t begin = count * piece / pieces;
            const std::size_t end = count * (piece + 1) / pieces;
            if (begin < end) {
                try {
                    body(context, begin, end);
                } catch (...) {
                    std::lock_guard<std::mutex> lock(failureMutex);
                    if (!failure)
                        failure = std::current_exception();
                }
            }
            if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == pieces)
                done.notify_one();
            c = claim.load(std::memory_order_acquire);
        }
    }

    void Work()
    {
        uint32_t seen = 0;
        for (;;) {
            WaitWhile(generation, seen);
            seen = generation.load(std::memory_order_acquire);
            if (quit.load(std::memory_order_acquire))
                return;
            TakePieces(seen);
        }
    }

    static void* Start(void* helper)
    {
        static_cast<Helper*>(helper)->shared->Work();
        return nullptr;
    }
};

CWorkerTeam::CWorkerTeam(unsigned size)
{
    if (size <= 1)
        return;
    try {
        m_shared = std::make_unique<Shared>();
        m_shared->helpers.reserve(size - 1);
    } catch (...) {
        m_shared.reset();
        return; // the caller alone
    }
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return;
    pthread_attr_setstacksize(&attributes, kWorkerTeamStackBytes);
    Shared& shared = *m_shared;
    for (unsigned h = 0; h + 1 < size; ++h) {
        try {
            if (StartFault())
                StartFault()(h);
            auto helper = std::make_unique<Shared::Helper>(Shared::Helper{&shared, {}});
            if (pthread_create(&helper->thread, &attributes, &Shared::Start, helper.get()) != 0)
                continue;
            shared.helpers.push_back(std::move(helper)); // reserved: does not throw
            ++m_threads;
        } catch (...) {
            // Not started: the others take its share.
        }
    }
    pthread_attr_destroy(&attributes);
}

CWorkerTeam::~CWorkerTeam()
{
    if (!m_shared || m_shared->helpers.empty())
        return;
    Shared& shared = *m_shared;
    shared.quit.store(true, std::memory_order_release);
    shared.generation.fetch_add(1, std::memory_order_acq_rel);
    shared.generation.notify_all();
    for (const std::unique_ptr<Shared::Helper>& helper : shared.helpers)
        pthread_join(helper->thread, nullptr);
}

void CWorkerTeam::Run(std::size_t count, Body body, const void* context)
{
    if (count == 0)
        return;
    if (m_threads == 1 || count == 1) {
        body(context, 0, count);
        return;
    }
    Shared& shared = *m_shared;
    const uint32_t pieces = static_cast<uint32_t>(
        std::min<std::size_t>({count, std::size_t{m_threads} * kPiecesPerThread, kMaxPieces}));
    shared.body = body;
    shared.context = context;
    shared.count = count;
    shared.done.store(0, std::memory_order_relaxed);
    const uint32_t job = shared.generation.load(std::memory_order_relaxed) + 1;
    shared.claim.store(Claim(job, pieces, 0), std::memory_order_release);
    shared.generation.store(job, std::memory_order_release);
    shared.generation.notify_all();
    shared.TakePieces(job);
    for (uint32_t ended = shared.done.load(std::memory_order_acquire); ended != pieces;
         ended = shared.done.load(std::memory_order_acquire))
        WaitWhile(shared.done, ended);
    if (shared.failure)
        std::rethrow_exception(std::exchange(shared.failure, nullptr));
}
