// Stands in for the 2D plotting program in the hand-over tests: writes its arguments, one a line,
// then the descriptors it holds open ("fd N") and the path that the shared block named by
// $STROVIK_STUB_BLOCK holds, to $STROVIK_STUB_OUTPUT (through a temporary file, so the test
// sees it whole or not at all).
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    const char* output = std::getenv("STROVIK_STUB_OUTPUT");
    if (output == nullptr)
        return 2;
    std::string text;
    for (int n = 0; n < argc; ++n)
        text += std::string(argv[n]) + "\n";
    if (DIR* fds = ::opendir("/proc/self/fd")) {
        const int own = ::dirfd(fds);
        while (dirent* e = ::readdir(fds)) {
            if (e->d_name[0] == '.' || std::atoi(e->d_name) == own)
                continue;
            text += std::string("fd ") + e->d_name + "\n";
        }
        ::closedir(fds);
    }
    if (const char* block = std::getenv("STROVIK_STUB_BLOCK")) {
        const int fd = ::shm_open(block, O_RDONLY, 0);
        if (fd >= 0) {
            void* p = ::mmap(nullptr, 2680, PROT_READ, MAP_SHARED, fd, 0);
            if (p != MAP_FAILED) {
                const unsigned char* b = static_cast<const unsigned char*>(p);
                text += "value " + std::to_string(b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24) + "\npath ";
                // The path is ASCII in the tests.
                for (size_t n = 120; n + 1 < 2680 && (b[n] != 0 || b[n + 1] != 0); n += 2)
                    text += static_cast<char>(b[n]);
                text += "\n";
                ::munmap(p, 2680);
            }
            ::close(fd);
        }
    }
    const std::string temporary = std::string(output) + ".part";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (f == nullptr)
        return 3;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return std::rename(temporary.c_str(), output) == 0 ? 0 : 4;
}
