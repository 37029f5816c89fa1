// Voxtra's empty start as a user meets it: the real program started under a virtual display of
// the benchmark's own (Xvfb), timed from the start of the process to the map of its main window,
// against a bare frame of the same toolkit with a menu bar and a status bar (bench/startup/
// BareFrame.cpp) started the same way in the same run, the two alternating. For each start:
// the wall time to the map, the processor time of all the process's threads at the map, the
// resident memory at the map, and the time at which the process settles (its processor time
// stops growing), so that work put off past the map still counts. The first start of each, with
// a settings folder that does not exist yet, is reported apart (cold) from the later ones (warm,
// their settings folder kept from the first). The load average is reported beside the figures:
// other work on the machine slows both programs, so only the ratio of the same run compares.
// Each start's figures go to standard error as they come. --voxtra=PATH starts another build of
// the program (an older one, to compare) in its place.
#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{

using Clock = std::chrono::steady_clock;

std::string g_voxtra = VOXTRA_PROGRAM;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The processor seconds of every thread of a process, from the scheduler's nanosecond counts.
double ProcessorSecondsOf(pid_t pid)
{
    double total = 0.0;
    std::error_code ec;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "schedstat");
        unsigned long long ns = 0;
        if (in >> ns)
            total += static_cast<double>(ns) * 1e-9;
    }
    return total;
}

double ResidentMegabytesOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0.0;
}

double LoadAverage()
{
    double load = 0.0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            posix_spawn_file_actions_t* actions)
{
    std::vector<char*> argv, envp;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

// A virtual display of the benchmark's own, and a connection to it that sees every top-level
// window map.
class CVirtualDisplay
{
public:
    CVirtualDisplay()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        m_server = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1366x768x24",
                          "-nolisten", "tcp", "-noreset"},
                         Environment(), &actions);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (m_server < 0 || number.empty())
            return;
        m_name = ":" + number;
        m_display = XOpenDisplay(m_name.c_str());
        if (!m_display)
            return;
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
        m_pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
        XSync(m_display, False);
    }
    ~CVirtualDisplay()
    {
        if (m_display)
            XCloseDisplay(m_display);
        if (m_server > 0) {
            kill(m_server, SIGTERM);
            waitpid(m_server, nullptr, 0);
        }
    }
    bool Ready() const { return m_display != nullptr; }
    const std::string& Name() const { return m_name; }

    // Waits until a top-level window of `pid` maps; false after `limit` seconds.
    bool WaitForMap(pid_t pid, double limit)
    {
        const Clock::time_point start = Clock::now();
        while (Since(start) < limit) {
            while (XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == MapNotify && !event.xmap.override_redirect &&
                    PidOf(event.xmap.window) == pid)
                    return true;
            }
            pollfd p{ConnectionNumber(m_display), POLLIN, 0};
            poll(&p, 1, 5);
        }
        return false;
    }
    // Drops what is queued, so that the next wait sees only the next program's windows.
    void Drain()
    {
        XSync(m_display, False);
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
        }
    }

    static std::vector<std::string> Environment()
    {
        std::vector<std::string> out;
        for (char** e = environ; *e; ++e)
            out.emplace_back(*e);
        return out;
    }

private:
    long PidOf(Window window)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(m_display, window, m_pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                               &after, &data) == Success &&
            data && count == 1 && format == 32)
            pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
        if (data)
            XFree(data);
        return pid;
    }

    pid_t m_server = -1;
    std::string m_name;
    Display* m_display = nullptr;
    Atom m_pidAtom = None;
};

struct CStart {
    bool shown = false;
    double mapSeconds = 0.0, processorSeconds = 0.0, residentMegabytes = 0.0, settledSeconds = 0.0;
};

// Starts `program` in `folder` with its settings under `home`, and measures it to its map and
// until it settles; then ends it.
CStart StartOnce(CVirtualDisplay& display, const std::string& program, const std::string& home,
                 const std::string& folder)
{
    CStart start;
    std::vector<std::string> environment;
    for (const std::string& e : CVirtualDisplay::Environment())
        if (e.rfind("DISPLAY=", 0) != 0 && e.rfind("QUELLION_HOME=", 0) != 0 && e.rfind("HOME=", 0) != 0)
            environment.push_back(e);
    environment.push_back("DISPLAY=" + display.Name());
    environment.push_back("QUELLION_HOME=" + home);
    environment.push_back("HOME=" + home);
    // The same for both programs: no accessibility bus to look for on a virtual display.
    environment.push_back("NO_AT_BRIDGE=1");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    display.Drain();
    const Clock::time_point began = Clock::now();
    const pid_t pid = Spawn({program}, environment, &actions);
    posix_spawn_file_actions_destroy(&actions);
    if (pid < 0)
        return start;
    start.shown = display.WaitForMap(pid, 30.0);
    if (start.shown) {
        start.mapSeconds = Since(began);
        start.processorSeconds = ProcessorSecondsOf(pid);
        start.residentMegabytes = ResidentMegabytesOf(pid);
        // Settled: no more than 5 ms of processor time over a quarter of a second (an idle
        // Voxtra looks at the lock keys four times a second, some 2.5 ms each time).
        double last = start.processorSeconds, lastChange = start.mapSeconds;
        std::vector<std::pair<double, double>> samples; // (wall, processor)
        samples.emplace_back(start.mapSeconds, start.processorSeconds);
        while (Since(began) < start.mapSeconds + 10.0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const double now = Since(began), used = ProcessorSecondsOf(pid);
            if (used - last > 0.002)
                lastChange = now;
            last = used;
            samples.emplace_back(now, used);
            size_t first = 0;
            while (first < samples.size() && samples[first].first < now - 0.25)
                ++first;
            if (now - start.mapSeconds >= 0.25 && used - samples[first].second <= 0.005)
                break;
        }
        start.settledSeconds = std::max(start.mapSeconds, lastChange);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return start;
}

std::string MakeFolder(const std::string& base, const std::string& name)
{
    const std::string path = base + "/" + name;
    std::filesystem::create_directories(path);
    return path;
}

void Report(const char* who, int run, const CStart& s)
{
    std::fprintf(
        stderr, "%-9s run %2d: map %6.1f ms  processor %6.1f ms  resident %6.1f MB  settled %6.1f ms\n", who,
        run, s.mapSeconds * 1e3, s.processorSeconds * 1e3, s.residentMegabytes, s.settledSeconds * 1e3);
}

void BM_EmptyStartAgainstBareFrame(benchmark::State& state)
{
    CVirtualDisplay display;
    if (!display.Ready()) {
        state.SkipWithError("no virtual display (Xvfb)");
        return;
    }
    std::string base = (std::filesystem::temp_directory_path() / "quellion-startup-XXXXXX").string();
    if (!mkdtemp(base.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string home = base + "/home", refHome = base + "/reference-home";
    const std::string folder = MakeFolder(base, "work");
    const double loadBefore = LoadAverage();

    std::vector<CStart> own, ref;
    int run = 0;
    for (auto _ : state) {
        CStart o, r;
        // Alternating which goes first, so that neither always follows the other's exit.
        if (run % 2 == 0) {
            r = StartOnce(display, BARE_FRAME_PROGRAM, refHome, folder);
            o = StartOnce(display, g_voxtra, home, folder);
        } else {
            o = StartOnce(display, g_voxtra, home, folder);
            r = StartOnce(display, BARE_FRAME_PROGRAM, refHome, folder);
        }
        if (!o.shown || !r.shown) {
            state.SkipWithError(!o.shown ? "voxtra showed no window" : "the bare frame showed no window");
            break;
        }
        Report("voxtra", run, o);
        Report("reference", run, r);
        state.SetIterationTime(o.mapSeconds);
        own.push_back(o);
        ref.push_back(r);
        ++run;
    }
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
    if (own.empty())
        return;

    const auto warm = [](const std::vector<CStart>& starts, double CStart::*field) {
        std::vector<double> values;
        for (size_t i = 1; i < starts.size(); ++i)
            values.push_back(starts[i].*field);
        return Median(values);
    };
    const auto ratio = [](double a, double b) { return b > 0.0 ? a / b : 0.0; };
    std::vector<double> mapRatios;
    for (size_t i = 1; i < own.size(); ++i)
        mapRatios.push_back(ratio(own[i].mapSeconds, ref[i].mapSeconds));

    state.counters["cold_map_ms"] = own[0].mapSeconds * 1e3;
    state.counters["cold_ref_map_ms"] = ref[0].mapSeconds * 1e3;
    state.counters["cold_map_ratio"] = ratio(own[0].mapSeconds, ref[0].mapSeconds);
    state.counters["warm_map_ms"] = warm(own, &CStart::mapSeconds) * 1e3;
    state.counters["warm_ref_map_ms"] = warm(ref, &CStart::mapSeconds) * 1e3;
    state.counters["warm_map_ratio"] = ratio(warm(own, &CStart::mapSeconds), warm(ref, &CStart::mapSeconds));
    state.counters["warm_median_pair_ratio"] = Median(mapRatios);
    state.counters["warm_cpu_ms"] = warm(own, &CStart::processorSeconds) * 1e3;
    state.counters["warm_ref_cpu_ms"] = warm(ref, &CStart::processorSeconds) * 1e3;
    state.counters["warm_cpu_ratio"] =
        ratio(warm(own, &CStart::processorSeconds), warm(ref, &CStart::processorSeconds));
    state.counters["warm_settled_ms"] = warm(own, &CStart::settledSeconds) * 1e3;
    state.counters["warm_ref_settled_ms"] = warm(ref, &CStart::settledSeconds) * 1e3;
    state.counters["warm_rss_mb"] = warm(own, &CStart::residentMegabytes);
    state.counters["warm_ref_rss_mb"] = warm(ref, &CStart::residentMegabytes);
    state.counters["load_before"] = loadBefore;
    state.counters["load_after"] = LoadAverage();
}

} // namespace

BENCHMARK(BM_EmptyStartAgainstBareFrame)->Iterations(11)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--voxtra=", 9) == 0)
            g_voxtra = argv[i] + 9;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
