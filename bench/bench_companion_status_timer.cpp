// One polling step of the main dialog's timer, CServerClient::OnStatusTimer, on the UI thread
// while the client's check waits on a server that accepts the connection and never answers (a
// listening socket on 127.0.0.1 that nobody serves). The step must not wait for the check: its
// budget is 1 ms. The reference is one read of a shared value, the least a step does. The check's
// own trace lines come first in the output.
#include "BenchTiming.h"

#include "companion/ServerClient.h"
#include "companion/StatusTimer.h"
#include "foundation/helpers/Settings.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace
{

class CNoTimer : public IStatusTimer
{
public:
    unsigned SetTimer(unsigned id, unsigned) override { return id; }
    void KillTimer(unsigned) override {}
};

// A port that takes connections into its backlog and never reads them.
struct SilentPort {
    SilentPort()
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd, 16);
        socklen_t size = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
        url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    }
    ~SilentPort() { close(fd); }
    int fd = -1;
    std::string url;
};

void BM_StatusTimerStepWhileACheckWaits(benchmark::State& state)
{
    SilentPort port;
    CNoTimer timer;
    CServerClient client(port.url, "QUELLIONMANAGER", "", 2);
    client.Monitor().m_receiveTimeoutMs = 120000;
    client.StartConnectionCheck(1, 0);
    while (!client.Monitor().IsRunning())
        std::this_thread::yield();
    int value = 0;
    AgainstReference(
        state,
        [&] {
            if (client.OnStatusTimer(timer, 1) != 0)
                state.SkipWithError("connected to a silent server");
        },
        [&] { GetAppRegistryInt("bInternetConnectionZAV", value); });
    if (!client.Monitor().IsRunning())
        state.SkipWithError("the check ended while it was measured");
}
BENCHMARK(BM_StatusTimerStepWhileACheckWaits)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000);

} // namespace

BENCHMARK_MAIN();
