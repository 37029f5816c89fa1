// The database server of the window tests: a TLS fake server on 127.0.0.1 that answers its
// requests, in order, with status 200 and the bodies of the files named on the command line.
// It writes its port and its certificate into the folder it is given, keeps the number of
// requests it has seen in "<folder>/requests", their request lines in "<folder>/request-lines"
// and the first line of their bodies (a form's fields; at most 200 bytes, so no upload's data) in
// "<folder>/request-bodies", and ends on SIGTERM or SIGINT.
//   fake_database_server <folder> <body file>...
#include "support/FakeHttpServer.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

namespace
{

volatile std::sig_atomic_t g_stop = 0;

void Stop(int)
{
    g_stop = 1;
}

// Written whole under another name first: the test never reads half a file.
void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    const std::filesystem::path part = path.string() + ".part";
    std::ofstream(part, std::ios::binary) << text;
    std::filesystem::rename(part, path);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: fake_database_server <folder> <body file>...\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::signal(SIGTERM, Stop);
    std::signal(SIGINT, Stop);
    CFakeHttpServer server(true);
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::ostringstream body;
        body << in.rdbuf();
        server.AnswerNext(200, body.str());
    }
    std::filesystem::copy_file(server.CertificateFile(), folder / "server.pem",
                               std::filesystem::copy_options::overwrite_existing);
    const std::string url = server.BaseUrl();
    WriteFile(folder / "requests", "0\n");
    WriteFile(folder / "port", url.substr(url.rfind(':') + 1) + "\n");
    size_t seen = 0;
    while (g_stop == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::vector<std::string> requests = server.Requests();
        if (requests.size() == seen)
            continue;
        std::string lines, bodies;
        for (const std::string& r : requests) {
            lines += r.substr(0, r.find("\r\n")) + "\n";
            const std::string body = RequestBody(r);
            bodies += body.substr(0, std::min(body.find_first_of("\r\n"), size_t{200})) + "\n";
        }
        WriteFile(folder / "request-lines", lines);
        WriteFile(folder / "request-bodies", bodies);
        WriteFile(folder / "requests", std::to_string(seen = requests.size()) + "\n");
    }
    return 0;
}
