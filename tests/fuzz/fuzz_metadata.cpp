// The metadata block's archive and .md3 readers, the site label's raw and text readers and the
// boring's text reader on arbitrary bytes: a read either succeeds or fails leaving the record
// exactly as it was; no table grows beyond its capacity.
#include "FuzzHome.h"
#include "platform/Archive.h"
#include "platform/SettingsStore.h"
#include "platform/TextFile.h"
#include "survey/metadata/SiteAndDataInformation.h"
#include "survey/records/Nvalue.h"
#include "survey/records/SiteLabel.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

std::string BlockBytes(const CSiteAndDataInformation& block)
{
    CBinaryWriter out;
    block.WriteFile(out);
    return out.TakeBytes();
}

std::string LabelBytes(const CSiteLabel& label)
{
    CBinaryWriter out;
    label.WriteRaw(out);
    return out.TakeBytes();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // New blocks read the profile and save to it when destroyed: keep that off the user's store.
    const std::string home = MakeFuzzHome();
    if (!home.empty()) {
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // One block for the whole run: building and destroying one costs settings writes.
    static CSiteAndDataInformation* block = new CSiteAndDataInformation();

    for (int version : {27, 31}) {
        std::string before = BlockBytes(*block);
        CBinaryReader in(bytes);
        if (!block->ReadFile(in, version) && BlockBytes(*block) != before)
            __builtin_trap();
    }
    for (int version : {20, 30, 31}) {
        std::string before = BlockBytes(*block);
        CBinaryReader in(bytes);
        CArchive ar(in);
        try {
            block->Load(ar, version);
        } catch (const CArchiveException&) {
            if (BlockBytes(*block) != before)
                __builtin_trap();
        }
    }

    CBinaryReader raw(bytes);
    CSiteLabel label;
    for (;;) {
        std::string before = LabelBytes(label);
        if (label.ReadRaw(raw) == 0) {
            if (LabelBytes(label) != before)
                __builtin_trap();
            break;
        }
        if (label.m_siteName.size() > 3 * CSiteLabel::kMaxNameUnits)
            __builtin_trap();
    }
    for (int version : {7, 12, 13, 15, 17, 18}) {
        CLineReader text;
        text.SetText(bytes);
        CSiteLabel fromText;
        while (fromText.ReadText(text, version) == 1) {
        }
    }
    CLineReader blocks;
    blocks.SetText(bytes);
    CNvalue boring;
    for (int k = 0; k < 64; ++k) {
        boring.ReadText(blocks);
        if (boring.m_pairs.size() > CNvalue::kPairCapacity ||
            boring.m_list1.size() > CNvalue::kListCapacity ||
            boring.m_list2.size() > CNvalue::kListCapacity ||
            boring.m_soilLayers.size() > CNvalue::kSoilLayerCapacity)
            __builtin_trap();
    }
    return 0;
}
