// A process launcher that starts nothing: it records every start and reports success for the
// programs named in `working` alone.
#pragma once

#include "platform/ProcessLauncher.h"

#include <set>
#include <string>
#include <vector>

class CRecordingLauncher : public IProcessLauncher
{
public:
    bool Start(const std::string& program, const std::vector<std::string>& arguments) override
    {
        tried.push_back(program);
        lastArguments = arguments;
        return working.count(program) > 0;
    }
    std::set<std::string> working;
    std::vector<std::string> tried;
    std::vector<std::string> lastArguments;
};
