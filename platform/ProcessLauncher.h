// Starting another program (a sibling of the suite, an installer) as a process of its own, which runs on
// without us: the program file by its path and an argument vector (no shell reads either), standard input and
// output on /dev/null and no other descriptor of ours, our environment and working folder. The
// caller does not wait; a detached thread per child waits for that child alone, so no zombie is
// left and no SIGCHLD handler of the process is touched.
#pragma once

#include <string>
#include <vector>

class IProcessLauncher
{
public:
    virtual ~IProcessLauncher() = default;
    // True when the program was started; `arguments` follow argv[0] (the program path).
    virtual bool Start(const std::string& program, const std::vector<std::string>& arguments) = 0;
};

class CSpawnLauncher : public IProcessLauncher
{
public:
    bool Start(const std::string& program, const std::vector<std::string>& arguments) override;
};
