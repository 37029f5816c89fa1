// The text model reader on arbitrary lines: it never writes outside the grid, keeps the grid's
// size, and sets no more cells than the file has lines.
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
    if (set < 0 || static_cast<size_t>(set) > lines || model.NX != 3 || model.NY != 2 || model.NZ != 4 ||
        model.CellCount() != 24)
        std::abort();
    return 0;
}
