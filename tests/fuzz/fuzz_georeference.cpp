// The georeference's readers on arbitrary bytes: the section-file block (as text) and the
// 100-byte model-file record. A read either succeeds or fails leaving the georeference exactly
// as it was; a source grid is allocated only within its capacity.
#include "FuzzHome.h"
#include "foundation/helpers/Globals.h"
#include "geo/georef/GeoReference.h"
#include "platform/BinaryStream.h"
#include "platform/TextFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace
{

std::string Record(const CGeoReference& geo)
{
    CBinaryWriter out;
    geo.Write(out);
    return out.TakeBytes();
}

std::unique_ptr<CGeoReference> Existing()
{
    auto geo = std::make_unique<CGeoReference>();
    geo->EnsureCornerPoints();
    geo->kind = CGeoReference::CornersOnly;
    geo->NX = 3;
    geo->corners[0]->latitude = 35.5;
    return geo;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The record reader leaves a trace in the current data folder.
    const std::string folder = MakeFuzzHome();
    if (!folder.empty()) {
        g_currentFolder = folder;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        CLineReader in;
        in.SetText(bytes);
        std::unique_ptr<CGeoReference> geo = Existing();
        const std::string before = Record(*geo);
        const int result = CGeoReference::ReadSectionBlock(in, geo);
        if (result != 1 && (Record(*geo) != before || geo->kind != CGeoReference::CornersOnly))
            __builtin_trap();
        if (result == 1 && geo->cellPresent.size() != static_cast<size_t>(geo->cellRowsAllocated) *
                                                          static_cast<size_t>(geo->cellColumnsAllocated))
            __builtin_trap();
        if (geo->cellPresent.size() > static_cast<size_t>(CGeoReference::kMaxSourceCells))
            __builtin_trap();
    }
    {
        CBinaryReader in(bytes);
        CGeoReference geo;
        const int result = geo.Read(in);
        if (result == 1 && (in.Position() != CGeoReference::kRecordSize ||
                            std::memcmp(Record(geo).data(), bytes.data(), CGeoReference::kRecordSize) != 0))
            __builtin_trap();
        if (result != 1 && (in.Position() != 0 || geo.corners[0]))
            __builtin_trap();
    }
    return 0;
}
