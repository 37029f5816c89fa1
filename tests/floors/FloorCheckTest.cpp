/*
 * Runs CheckFloors over the project's own sources, where a single violation fails the test, and
 * over a small temporary tree with known good and bad includes. The second run backs the first,
 * since a checker that found nothing would pass on the sources alone.
 */
#include "FloorCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace
{

class PlantedTree
{
public:
    PlantedTree()
    {
        // mkdtemp overwrites the six X characters in place, so it needs a writable buffer rather
        // than a literal.
        std::string pattern = (fs::temp_directory_path() / "floors-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
    }
    ~PlantedTree()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    void Write(const std::string& relative, const std::string& text) const
    {
        fs::create_directories((root_ / relative).parent_path());
        // The temporary stream closes at the end of the statement, so the text is written out
        // before CheckFloors reads the file.
        std::ofstream(root_ / relative) << text;
    }
    const fs::path& Root() const { return root_; }

private:
    fs::path root_;
};

} // namespace

TEST(FloorCheck, SourceTreeKeepsEveryIncludeOnItsFloorOrBelow)
{
    std::string report;
    for (const FloorViolation& v : CheckFloors(QUELLION_SOURCE_DIR))
        report += Describe(v) + "\n";
    EXPECT_EQ(report, "");
}

TEST(FloorCheck, PlantedUpwardAndCrossIncludesAreNamedWithFileAndLine)
{
    PlantedTree tree;
    tree.Write("platform/Base.h", "#pragma once\n");
    tree.Write("model/Grid.h", "#pragma once\n#include \"platform/Base.h\"\n");
    tree.Write("geo/Map.cpp", "// a map\n#include \"geo/Map.h\"\n  #  include \"model/Grid.h\"\n");
    tree.Write("geo/Map.h", "#pragma once\n");
    // This path is resolved beside the including file, so it counts as model, rank 4, seen from
    // geo, rank 2.
    tree.Write("geo/sub/Sneak.cpp", "#include \"../../model/Grid.h\"\n");
    tree.Write("app/View.cpp", "#include \"companion/Dialog.h\"\n#include \"model/Grid.h\"\n");
    tree.Write("companion/Dialog.h", "#pragma once\n");
    // interchange/File.h is not planted, so its floor comes from the first folder of the written
    // path alone.
    tree.Write("tests/survey/RecordTest.cpp", "#include \"interchange/File.h\"\n#include \"geo/Map.h\"\n");
    // Neither this file nor the next may be reported: bench is no floor, and top folders starting
    // with build are not entered.
    tree.Write("bench/bench_all.cpp", "#include \"app/View.h\"\n");
    tree.Write("build/model/Generated.cpp", "#include \"app/View.h\"\n");
    // geo ranks below kalvo, yet the second include is a violation because kalvo may use platform
    // alone.
    tree.Write("kalvo/Library.cpp", "#include \"platform/Base.h\"\n#include \"geo/Map.h\"\n");
    tree.Write("wxui/Box.cpp", "#include \"platform/Base.h\"\n#include \"model/Grid.h\"\n");
    tree.Write("app/gui/Frame.cpp", "#include \"wxui/Box.h\"\n#include \"model/Grid.h\"\n");
    tree.Write("app/Document.cpp", "#include \"wxui/Box.h\"\n");

    std::vector<FloorViolation> found = CheckFloors(tree.Root());
    std::vector<std::string> described;
    for (const FloorViolation& v : found)
        described.push_back(Describe(v));
    // CheckFloors sorts the paths before reading, so this order holds whatever order the file
    // system lists them in.
    const std::vector<std::string> expected = {
        "app/Document.cpp:1: #include \"wxui/Box.h\" points from app/ outside a wx layer to wxui/",
        "app/View.cpp:1: #include \"companion/Dialog.h\" points across from app/ to companion/",
        "geo/Map.cpp:3: #include \"model/Grid.h\" points up from geo/ to model/",
        "geo/sub/Sneak.cpp:1: #include \"../../model/Grid.h\" points up from geo/ to model/",
        "kalvo/Library.cpp:2: #include \"geo/Map.h\" points from kalvo/ to geo/, which it may not use",
        "tests/survey/RecordTest.cpp:1: #include \"interchange/File.h\" points up from survey/ to "
        "interchange/",
        "wxui/Box.cpp:2: #include \"model/Grid.h\" points from wxui/ to model/, which it may not use",
    };
    EXPECT_EQ(described, expected);
}
