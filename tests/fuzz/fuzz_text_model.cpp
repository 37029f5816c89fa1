// The text model reader on arbitrary lines: it never writes outside the grid, keeps the grid's
// size, sets no more cells than the file has lines, and refuses a file cut inside a line whole.
#include "FuzzHome.h"
#include "model/GridModel.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string folder = MakeFuzzHome();
    if (!folder.empty())
        std::filesystem::current_path(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CGridModel model;
    model.Allocate(3, 2, 4);
    model.DX = model.DY = model.DZ = 1.0f;
    model.xmin = 100.0f;
    model.ymin = 200.0f;
    model.zmax = 50.0f;
    {
        std::ofstream out("in.txt", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    size_t lines = 1;
    for (size_t i = 0; i < size; ++i)
        lines += data[i] == '\n' ? 1 : 0;
    const int set = model.ImportText("in.txt");
    if (model.NX != 3 || model.NY != 2 || model.NZ != 4 || model.CellCount() != 24)
        std::abort();
    // A file cut inside its last line is refused whole: every cell keeps its value.
    const bool cut = size > 0 && data[size - 1] != '\n';
    if (set == -2) {
        if (!cut)
            std::abort();
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j)
                for (int k = 0; k < 4; ++k)
                    if (model.Value(i, j, k) != kMissingValue)
                        std::abort();
        return 0;
    }
    if (set < 0 || cut || static_cast<size_t>(set) > lines)
        std::abort();
    return 0;
}
