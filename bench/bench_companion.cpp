// The partner client's reply parser on a list reply as large as the database's project lists
// get: 4 MB holding 10,000 records of three items ("geophys_id", "site_name", "file_name"), the
// site names padded, parsed as the data-set list request parses it (its traces included, sent
// to /dev/null). The reference is a plain scan of the same bytes (counting the double quotes).
// The first parse of the run is timed once, apart; the ratio to the reference is printed at the
// end.
#include "companion/ZAVGeophys.h"
#include "platform/Format.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

namespace
{

constexpr int kRecords = 10000;
constexpr size_t kReplyBytes = 4u << 20;

const std::string& Reply()
{
    static const std::string reply = [] {
        const size_t perRecord = kReplyBytes / kRecords;
        std::string text = "[";
        for (int i = 0; i < kRecords; ++i) {
            std::string head = Sprintf("{\"geophys_id\":\"%d\",\"site_name\":\"Site %d ", i, i);
            std::string tail = Sprintf("\",\"file_name\":\"model_%d.xml\"},", i);
            text += head;
            text.append(perRecord - std::min(perRecord - 1, head.size() + tail.size()), 'x');
            text += tail;
        }
        text.back() = ']';
        return text;
    }();
    return reply;
}

void BM_ParseListReply(benchmark::State& state)
{
    const std::string& reply = Reply();
    for (auto _ : state) {
        std::vector<CZAVRecord> records =
            CZAVGeophys::ParseReply(reply, "geophys_id", "site_name", "file_name");
        if (records.size() != kRecords || records.back().size() != 3)
            state.SkipWithError("records lost");
        benchmark::DoNotOptimize(records);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(reply.size()));
}
BENCHMARK(BM_ParseListReply)->Unit(benchmark::kMillisecond);

void BM_PlainScanOfTheSameBytes(benchmark::State& state)
{
    const std::string& reply = Reply();
    for (auto _ : state) {
        size_t quotes = std::count(reply.begin(), reply.end(), '"');
        benchmark::DoNotOptimize(quotes);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(reply.size()));
}
BENCHMARK(BM_PlainScanOfTheSameBytes)->Unit(benchmark::kMillisecond);

class CCollectingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.iterations > 0 && !run.error_occurred)
                m_seconds[run.benchmark_name()] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    double Seconds(const std::string& name) const
    {
        auto it = m_seconds.find(name);
        return it == m_seconds.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> m_seconds;
};

} // namespace

int main(int argc, char** argv)
{
    // The parser's traces go to standard output; the report goes to where it pointed before.
    const int reportFd = dup(STDOUT_FILENO);
    std::ofstream report("/proc/self/fd/" + std::to_string(reportFd));
    if (reportFd < 0 || !report || std::freopen("/dev/null", "w", stdout) == nullptr)
        return 2;
    benchmark::Initialize(&argc, argv);
    Reply();
    const auto start = std::chrono::steady_clock::now();
    const size_t firstRecords =
        CZAVGeophys::ParseReply(Reply(), "geophys_id", "site_name", "file_name").size();
    const double firstMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    CCollectingReporter reporter;
    reporter.SetOutputStream(&report);
    reporter.SetErrorStream(&report);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    report << "reply of " << Reply().size() << " bytes, first parse of the run: " << firstMs << " ms ("
           << firstRecords << " records)\n";
    const double parse = reporter.Seconds("BM_ParseListReply");
    const double scan = reporter.Seconds("BM_PlainScanOfTheSameBytes");
    if (parse > 0.0 && scan > 0.0)
        report << "parse against a plain scan: BM_ParseListReply / BM_PlainScanOfTheSameBytes = "
               << parse / scan << "\n";
    benchmark::Shutdown();
    return 0;
}
