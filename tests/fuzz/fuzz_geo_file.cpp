// The .geo reader on arbitrary bytes, into the document's data set (1000 columns, 50 rows, 100
// sections) and the view's (7000, 501, 10). A read either succeeds, with every table within its
// capacity and a file that the writer writes reading back and writing the same bytes, or leaves
// the data set exactly as it was.
#include "FuzzHome.h"
#include "interchange/geofile/StrovikData.h"
#include "platform/Archive.h"
#include "platform/BinaryStream.h"
#include "platform/SettingsStore.h"
#include "support/ScriptedUserInteraction.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

std::string Written(CStrovikData& data)
{
    CBinaryWriter out;
    CArchive ar(out);
    data.WriteGeoStream(ar);
    return out.TakeBytes();
}

// Every section slot, not only the ones held, so a refused read is seen to change none.
std::string WrittenAll(CStrovikData& data)
{
    const int32_t held = data.m_sectionCount;
    data.m_sectionCount = data.SectionCapacity();
    std::string bytes = Written(data);
    data.m_sectionCount = held;
    return bytes;
}

void CheckCapacities(CStrovikData& data)
{
    if (data.m_sectionCount < 0 || data.m_sectionCount > data.SectionCapacity())
        __builtin_trap();
    for (int s = 0; s < data.SectionCapacity(); ++s) {
        const CStrovikData::SectionSettings& st = data.Settings(s);
        const CSection& section = data.Section(s);
        if (st.nx > data.ColumnCapacity() || st.nz > data.RowCapacity() ||
            section.m_nx > data.ColumnCapacity() || section.m_nz > data.RowCapacity() ||
            st.levels.size() > CStrovikData::kMaxLevels || st.markers.size() > CStrovikData::kMaxMarkers ||
            st.points.size() > CStrovikData::kMaxPoints ||
            st.polylines.size() > CStrovikData::kMaxPolylines ||
            st.labels.size() > CStrovikData::kMaxLabels || section.m_flags.size() > CSection::kMaxFlags ||
            section.m_logs.size() > CSection::kMaxLogs || section.m_nodes.size() > CSection::kMaxNodes ||
            section.m_geologicalItems.size() > CSection::kMaxGeologicalItems)
            __builtin_trap();
    }
}

CStrovikData* Allocated(int columns, int rows, int sections)
{
    auto* d = new CStrovikData();
    d->Allocate(columns, rows, sections);
    d->SetDefaults(sections);
    return d;
}

// As File > Open does: the section count set to 0, then the file read from section 0 on.
void ReadInto(CStrovikData& data, CStrovikData& again, const std::string& bytes)
{
    data.m_sectionCount = 0;
    const std::string before = WrittenAll(data);
    CBinaryReader in(bytes);
    const int result = data.ReadGeoFile(in, 0, {}, {}, {}, {});
    if (result != CStrovikData::kRead) {
        if (WrittenAll(data) != before)
            __builtin_trap();
        return;
    }
    CheckCapacities(data);
    // What the writer writes of it reads back whole; from then on writing and reading change
    // nothing (the first block read may still fill in not-set eastings and northings).
    std::string written = Written(data);
    for (int pass = 0; pass < 2; ++pass) {
        again.m_sectionCount = 0;
        CBinaryReader back(written);
        if (again.ReadGeoFile(back, 0, {}, {}, {}, {}) != CStrovikData::kRead)
            __builtin_trap();
        std::string rewritten = Written(again);
        if (pass == 1 && rewritten != written)
            __builtin_trap();
        written = std::move(rewritten);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The top-surface search writes its trace into the working folder.
    const std::string home = MakeFuzzHome();
    if (!home.empty()) {
        if (chdir(home.c_str()) != 0)
            return 0;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CScriptedUserInteraction* ui = new CScriptedUserInteraction();
    static CStrovikData* document = Allocated(1000, 50, 100);
    static CStrovikData* documentAgain = Allocated(1000, 50, 100);
    static CStrovikData* view = Allocated(7000, 501, 10);
    static CStrovikData* viewAgain = Allocated(7000, 501, 10);
    ui->Clear();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ReadInto(*document, *documentAgain, bytes);
    ReadInto(*view, *viewAgain, bytes);
    return 0;
}
