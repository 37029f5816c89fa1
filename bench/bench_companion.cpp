// The partner sign-in on a reply of 60 MB of "result":"0", items, handed over whole by the upload
// library (the scripted stand-in, loaded from this program's folder as Brannock loads its own):
// the sign-in object made and run as the main dialog's "Log in" does, against one copy of the
// reply's bytes. The first call of the run is measured apart. Memory is the peak of the heap above
// what was held before the call, counted by this program's operator new, and for the first call
// also the peak of the resident size.
#include "BenchTiming.h"

#include "companion/ZAVGeophys.h"
#include "foundation/helpers/Settings.h"
#include "platform/ProgramLibrary.h"
#include "platform/SettingsStore.h"
#include "support/ScriptedUserInteraction.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

// Every allocation of the program, counted: the bytes held now and the most held since the last
// reset. The library's defaults for the array and nothrow forms come through these. Not inlined:
// the compiler would see free() on what operator new returned.
namespace
{

std::atomic<size_t> g_heldBytes{0};
std::atomic<size_t> g_peakBytes{0};

} // namespace

void* operator new(size_t size)
{
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    const size_t held =
        g_heldBytes.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
    size_t peak = g_peakBytes.load(std::memory_order_relaxed);
    while (held > peak && !g_peakBytes.compare_exchange_weak(peak, held, std::memory_order_relaxed)) {
    }
    return p;
}

[[gnu::noinline]] void operator delete(void* p) noexcept
{
    if (p == nullptr)
        return;
    g_heldBytes.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
    std::free(p);
}

[[gnu::noinline]] void operator delete(void* p, size_t) noexcept
{
    operator delete(p);
}

namespace
{

constexpr size_t kSignInReplyBytes = 60u << 20;
constexpr double kMiB = 1024.0 * 1024.0;
const char* const kScriptedLibrary = "libScriptedKalvo.so";

// The reply's bytes as the server sent them: "result":"0", items in one object.
const std::string& SignInReply()
{
    static const std::string reply = [] {
        const std::string item = "\"result\":\"0\",";
        std::string text = "{";
        text.reserve(kSignInReplyBytes + item.size());
        while (text.size() + item.size() + 1 < kSignInReplyBytes)
            text += item;
        text.back() = '}';
        return text;
    }();
    return reply;
}

// Hands the reply to the scripted library as its text (one UTF-16 unit a byte); false when the
// library is not beside this program.
bool ScriptReply()
{
    void* library = LoadProgramLibrary(kScriptedLibrary);
    auto answer = library == nullptr ? nullptr
                                     : reinterpret_cast<void (*)(const char16_t*, int)>(
                                           FindLibraryExport(library, "ScriptedKalvoAnswer"));
    if (answer == nullptr)
        return false;
    const std::string& bytes = SignInReply();
    const std::u16string text(bytes.begin(), bytes.end());
    answer(text.c_str(), 0);
    return true;
}

// The heap's peak above what it held when the probe was made.
class CHeapPeak
{
public:
    CHeapPeak() : m_base(g_heldBytes.load()) { g_peakBytes.store(m_base); }
    size_t ExtraBytes() const { return g_peakBytes.load() - m_base; }

private:
    size_t m_base;
};

// The resident size's peak above the resident size when the probe was made (the kernel's high
// water mark is reset first); negative where the mark cannot be reset.
class CResidentPeak
{
public:
    CResidentPeak()
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
        reset.close();
        m_reset = static_cast<bool>(reset);
        m_base = Read("VmRSS:");
    }
    double ExtraBytes() const { return m_reset ? Read("VmHWM:") - m_base : -1.0; }

private:
    static double Read(const char* field)
    {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind(field, 0) == 0)
                return std::atof(line.c_str() + std::strlen(field)) * 1024.0;
        return 0.0;
    }
    bool m_reset = false;
    double m_base = 0.0;
};

// The partner sign-in as the main dialog's "Log in" runs it.
bool SignIn()
{
    CZAVGeophys partner("ann", "pw", 2);
    partner.m_library = kScriptedLibrary;
    const bool accepted = partner.CheckPassword();
    return !accepted && partner.m_result == SignInResult::Refused;
}

// One copy of the reply's bytes.
void CopyTheReply()
{
    std::string copy = SignInReply();
    benchmark::DoNotOptimize(copy.data());
}

void BM_SignInOnA60MBReply(benchmark::State& state)
{
    CScriptedUserInteraction ui;
    std::vector<double> own, reference;
    bool refused = true;
    AgainstReference(
        state,
        [&] {
            CHeapPeak peak;
            refused = SignIn() && refused;
            own.push_back(static_cast<double>(peak.ExtraBytes()));
        },
        [&] {
            CHeapPeak peak;
            CopyTheReply();
            reference.push_back(static_cast<double>(peak.ExtraBytes()));
        });
    if (!refused)
        state.SkipWithError("the reply was not read as a refusal");
    if (own.empty() || reference.empty())
        return;
    std::vector<double> ratios;
    for (size_t i = 0; i < own.size() && i < reference.size(); ++i)
        ratios.push_back(reference[i] > 0.0 ? own[i] / reference[i] : 0.0);
    state.counters["cold_peak_extra_MiB"] = own.front() / kMiB;
    state.counters["warm_median_peak_extra_MiB"] =
        Median(std::vector<double>(own.begin() + (own.size() > 1 ? 1 : 0), own.end())) / kMiB;
    state.counters["reference_peak_extra_MiB"] = Median(reference) / kMiB;
    state.counters["median_memory_ratio"] = Median(ratios);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(SignInReply().size()));
}
BENCHMARK(BM_SignInOnA60MBReply)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace

int main(int argc, char** argv)
{
    // The sign-in's traces go to standard output; the report goes to where it pointed before.
    const int reportFd = dup(STDOUT_FILENO);
    std::ofstream report("/proc/self/fd/" + std::to_string(reportFd));
    if (reportFd < 0 || !report || std::freopen("/dev/null", "w", stdout) == nullptr)
        return 2;
    benchmark::Initialize(&argc, argv);
    // The sign-in stores the partner's address: in settings of this run's own.
    std::string home = (std::filesystem::temp_directory_path() / "bench-companion-XXXXXX").string();
    if (mkdtemp(home.data()) == nullptr)
        return 2;
    setenv("QUELLION_HOME", home.c_str(), 1);
    CSettingsStore::Instance().Reopen(CSettingsStore::DefaultPath());
    if (!ScriptReply()) {
        report << kScriptedLibrary << " is not beside the benchmark\n";
        return 2;
    }
    // The first sign-in and the first copy of the run, with the resident size's peak as well.
    double coldSignInMs = 0.0, coldCopyMs = 0.0, coldSignInResident = 0.0, coldCopyResident = 0.0;
    size_t coldSignInHeap = 0, coldCopyHeap = 0;
    {
        CScriptedUserInteraction ui;
        CResidentPeak resident;
        CHeapPeak heap;
        coldSignInMs = SecondsOf(SignIn) * 1e3;
        coldSignInHeap = heap.ExtraBytes();
        coldSignInResident = resident.ExtraBytes();
    }
    {
        CResidentPeak resident;
        CHeapPeak heap;
        coldCopyMs = SecondsOf(CopyTheReply) * 1e3;
        coldCopyHeap = heap.ExtraBytes();
        coldCopyResident = resident.ExtraBytes();
    }
    benchmark::ConsoleReporter reporter;
    reporter.SetOutputStream(&report);
    reporter.SetErrorStream(&report);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    report << "sign-in on a reply of " << SignInReply().size() << " bytes, first call: " << coldSignInMs
           << " ms, heap peak +" << coldSignInHeap / kMiB << " MiB, resident peak +"
           << coldSignInResident / kMiB << " MiB; one copy of the reply: " << coldCopyMs << " ms, heap peak +"
           << coldCopyHeap / kMiB << " MiB, resident peak +" << coldCopyResident / kMiB << " MiB\n";
    std::filesystem::remove_all(home);
    benchmark::Shutdown();
    return 0;
}
