#include "FloorCheck.h"

#include <algorithm>
#include <fstream>
#include <regex>

namespace fs = std::filesystem;

namespace
{

// Bottom first. app/ and companion/ stand side by side at the top, and so does kalvo/, the
// stand-in for an outside library that is loaded at run time rather than included. wxui/, the
// toolkit's side of the user interaction, lies under both programs but serves only their wx
// layers (app/gui/, companion/gui/).
struct Floor {
    const char* name;
    int rank;
};
constexpr Floor kFloors[] = {{"platform", 0},  {"foundation", 1},  {"geo", 2},  {"survey", 3},
                             {"model", 4},     {"interchange", 5}, {"wxui", 6}, {"app", 7},
                             {"companion", 7}, {"kalvo", 7}};

// Floors shaped like outside libraries: they may use the platform alone.
bool UsesPlatformAlone(const Floor& floor)
{
    return std::string(floor.name) == "kalvo" || std::string(floor.name) == "wxui";
}

// Only a program's wx layer may include the toolkit's floor.
bool InWxLayer(const fs::path& relative)
{
    auto it = relative.begin();
    if (it == relative.end() || (it->string() != "app" && it->string() != "companion"))
        return false;
    ++it;
    return it != relative.end() && it->string() == "gui";
}

const Floor* FloorOf(const std::string& firstComponent)
{
    for (const Floor& f : kFloors)
        if (firstComponent == f.name)
            return &f;
    return nullptr;
}

std::string FirstComponent(const fs::path& relative)
{
    return relative.empty() ? std::string() : relative.begin()->string();
}

// The floor a file belongs to: its first folder, or for tests/<floor>/ the floor it tests.
const Floor* FloorOfFile(const fs::path& relative)
{
    std::string first = FirstComponent(relative);
    if (first == "tests") {
        auto it = relative.begin();
        ++it;
        return it == relative.end() ? nullptr : FloorOf(it->string());
    }
    return FloorOf(first);
}

bool IsSource(const fs::path& p)
{
    const std::string ext = p.extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc";
}

// The floor of what an include names. A path found beside the including file (as the compiler
// looks first) counts by where it really lies, so "../model/X.h" cannot slip past; otherwise the
// path is taken from the tree's root (or from tests/ for a test's support header).
const Floor* FloorOfInclude(const fs::path& root, const fs::path& file, const std::string& include,
                            bool inTests)
{
    std::error_code ec;
    fs::path beside = file.parent_path() / include;
    if (fs::exists(beside, ec)) {
        fs::path real = fs::weakly_canonical(beside, ec);
        fs::path relative = real.lexically_relative(fs::weakly_canonical(root, ec));
        if (!relative.empty() && FirstComponent(relative) != "..")
            return FloorOfFile(relative);
    }
    fs::path named = fs::path(include).lexically_normal();
    if (inTests && fs::exists(root / "tests" / named, ec))
        return FloorOfFile(fs::path("tests") / named);
    return FloorOf(FirstComponent(named));
}

} // namespace

std::vector<FloorViolation> CheckFloors(const fs::path& root)
{
    static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        const fs::path relative = it->path().lexically_relative(root);
        const std::string first = FirstComponent(relative);
        if (it->is_directory() && (first.rfind("build", 0) == 0 || first.rfind('.', 0) == 0)) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && IsSource(it->path()))
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());

    std::vector<FloorViolation> violations;
    for (const fs::path& file : files) {
        const fs::path relative = file.lexically_relative(root);
        const Floor* own = FloorOfFile(relative);
        if (own == nullptr)
            continue; // bench/, tests/support/ and the like may use every floor
        const bool inTests = FirstComponent(relative) == "tests";
        std::ifstream in(file);
        std::string text;
        int line = 0;
        while (std::getline(in, text)) {
            ++line;
            std::smatch m;
            if (!std::regex_search(text, m, kInclude))
                continue;
            const std::string include = m[1].str();
            const Floor* target = FloorOfInclude(root, file, include, inTests);
            if (target == nullptr || target == own)
                continue;
            std::string why;
            if (UsesPlatformAlone(*own) && target->rank > 0)
                why = std::string("points from ") + own->name + "/ to " + target->name +
                      "/, which it may not use";
            else if (std::string(target->name) == "wxui" && !InWxLayer(relative))
                why = std::string("points from ") + own->name + "/ outside a wx layer to wxui/";
            else if (target->rank > own->rank)
                why = std::string("points up from ") + own->name + "/ to " + target->name + "/";
            else if (target->rank == own->rank)
                why = std::string("points across from ") + own->name + "/ to " + target->name + "/";
            if (!why.empty())
                violations.push_back({relative.generic_string(), line, include, why});
        }
    }
    return violations;
}

std::string Describe(const FloorViolation& v)
{
    return v.file + ":" + std::to_string(v.line) + ": #include \"" + v.include + "\" " + v.why;
}
