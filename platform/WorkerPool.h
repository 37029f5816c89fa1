// Independent pieces of one job (depth levels, rotation angles) run on every core. Each worker
// has a fixed index below WorkerCount(), so a caller keeps per-worker state (a solver and its
// working memory) in a vector of that size and reuses it across the pieces the worker takes.
// Pieces are handed out in index order; the caller's results must not depend on which worker
// took which piece. QUELLION_THREADS=1 (or any positive count) fixes the number of workers.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

// The number of workers a job uses: QUELLION_THREADS when set to a positive number, otherwise
// the machine's hardware threads (at least 1).
unsigned WorkerCount();

// Calls piece(index, worker) once for each index in [0, count) on up to `workers` threads (0: WorkerCount())
// and returns when all have ended. A thread that cannot start, for whatever reason, leaves the job to the
// workers already started, or to the calling thread when none is (reporting after each piece, and with a
// pulse once before the first). An exception thrown by a piece stops the handing out of new pieces and is
// rethrown here once every running piece has ended. `finished`, when given, is called on the calling thread
// after each piece ends, with the number ended so far; it may repaint a progress window and returns false to
// stop handing out pieces (cancel). With a positive `pulse` it is also called, with the count unchanged,
// whenever that long has passed without a piece ending, so that a window stays responsive while single
// pieces run long.
void ParallelFor(std::size_t count, const std::function<void(std::size_t index, unsigned worker)>& piece,
                 unsigned workers = 0,
                 const std::function<bool(std::size_t finishedCount)>& finished = nullptr,
                 std::chrono::milliseconds pulse = std::chrono::milliseconds(0));

// For tests of a system that refuses threads: called before each worker thread of ParallelFor (and
// RunOnWorkerThread's, index 0) is started, with its index; it may throw what a thread's start
// would (std::system_error, std::bad_alloc) or anything else. Empty: nothing is called.
void SetWorkerStartFault(std::function<void(unsigned worker)> fault);
