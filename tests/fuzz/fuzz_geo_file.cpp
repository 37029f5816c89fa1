// The .geo reader on arbitrary bytes, into the document's data set (1000 columns, 50 rows, 100
// sections) and the view's (7000, 501, 10). A read either succeeds, with every table within its
// capacity and a file that the writer writes reading back and writing the same bytes, or leaves
// the data set exactly as it was. Each input starts from a fresh data set, so it costs what it
// reads and a failure reproduces from its input alone.
#include "FuzzHome.h"
#include "interchange/geofile/StrovikData.h"
#include "platform/Archive.h"
#include "platform/BinaryStream.h"
#include "platform/SettingsStore.h"
#include "support/ScriptedUserInteraction.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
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

// The slots a read may write: from section 0, the sections its header counts (at most the file's
// limit) and the ones whose switch the trailer holds.
int SlotsNamed(const std::string& bytes, int capacity)
{
    int32_t stored = 0;
    try {
        CBinaryReader in(bytes);
        CArchive ar(in);
        const int32_t version = ar.Get<int32_t>();
        if (version >= 22)
            ar.Get<int32_t>();
        stored = ar.Get<int32_t>();
    } catch (const CArchiveException&) {
    }
    return std::clamp(std::max(stored, int32_t{CStrovikData::kSwitchesInFile}), 0,
                      std::min(capacity, CStrovikData::kMaxFileSections));
}

// The first `slots` section slots, not only the ones held, so a refused read is seen to change
// none of them.
std::string WrittenSlots(CStrovikData& data, int slots)
{
    const int32_t held = data.m_sectionCount;
    data.m_sectionCount = slots;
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

// A data set as Allocated makes it, brought back after a read that changed it; only the slots
// that read wrote are reset, so the cost follows the input.
class CFreshData
{
public:
    CFreshData(int columns, int rows, int sections)
        : m_data(Allocated(columns, rows, sections)), m_pristine(Allocated(columns, rows, 1))
    {
    }
    CStrovikData& operator*() { return *m_data; }
    // What the first `slots` slots write as Allocated makes them; every input starts from there.
    const std::string& PristineSlots(int slots)
    {
        std::string& bytes = m_pristineSlots[slots];
        if (bytes.empty())
            bytes = WrittenSlots(*m_data, slots);
        return bytes;
    }
    void Reset(int slots)
    {
        CStrovikData& d = *m_data;
        const CStrovikData& p = *m_pristine;
        for (int s = 0; s < std::min(slots, d.SectionCapacity()); ++s) {
            d.Section(s) = m_pristine->Section(0);
            d.Settings(s) = m_pristine->Settings(0);
        }
        d.m_unicodeTexts = p.m_unicodeTexts;
        d.m_sectionCount = p.m_sectionCount;
        d.m_currentSection = p.m_currentSection;
        d.m_defaultValueMinimum = p.m_defaultValueMinimum;
        d.m_valueA = p.m_valueA;
        d.m_valueB = p.m_valueB;
        d.m_valueC = p.m_valueC;
        d.m_valueD = p.m_valueD;
        d.m_valueE = p.m_valueE;
        d.m_valueF = p.m_valueF;
        d.m_valueG = p.m_valueG;
        d.m_valueH = p.m_valueH;
        d.m_valueI = p.m_valueI;
        d.m_language = p.m_language;
    }

private:
    CStrovikData* m_data;
    CStrovikData* m_pristine;
    std::map<int, std::string> m_pristineSlots;
};

// As File > Open does: the section count set to 0, then the file read from section 0 on.
void ReadInto(CFreshData& fresh, CFreshData& freshAgain, const std::string& bytes)
{
    CStrovikData& data = *fresh;
    CStrovikData& again = *freshAgain;
    const int slots = SlotsNamed(bytes, data.SectionCapacity());
    data.m_sectionCount = 0;
    const std::string& before = fresh.PristineSlots(slots);
    CBinaryReader in(bytes);
    const int result = data.ReadGeoFile(in, 0, {}, {}, {}, {});
    if (result != CStrovikData::kRead) {
        if (WrittenSlots(data, slots) != before)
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
    fresh.Reset(slots);
    freshAgain.Reset(slots);
}

} // namespace

// Freed memory is held back 64 MB deep rather than the default 256 MB: still many inputs' worth,
// so a use after free within an input is caught, while the run's resident memory stays within
// its budget (the held-back memory was most of it).
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=64";
}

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
    static CFreshData* document = new CFreshData(1000, 50, 100);
    static CFreshData* documentAgain = new CFreshData(1000, 50, 100);
    static CFreshData* view = new CFreshData(7000, 501, 10);
    static CFreshData* viewAgain = new CFreshData(7000, 501, 10);
    ui->Clear();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ReadInto(*document, *documentAgain, bytes);
    ReadInto(*view, *viewAgain, bytes);
    return 0;
}
