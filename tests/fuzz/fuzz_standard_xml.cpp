// The standard XML 3D model reader on arbitrary bytes: the streamed reading of the whole document
// (encodings, the cube, the header) and the DOM loading of the same bytes with the header
// readers. A refused file leaves the model exactly as it was.
#include "FuzzHome.h"
#include "interchange/standardxml/SiteAndDataInformationXml.h"
#include "interchange/standardxml/StandardXMLTag3D.h"
#include "interchange/standardxml/StandardXmlModel.h"
#include "model/GridModel.h"
#include "platform/SettingsStore.h"
#include "platform/UserInteraction.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlElement.h"
#include "support/ScriptedUserInteraction.h"
#include "survey/metadata/SiteAndDataInformation.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace
{

std::string g_path;

struct Snapshot {
    int nx, ny, nz;
    float dx, zmax;
    std::vector<float> values;
    explicit Snapshot(const CGridModel& m)
        : nx(m.NX), ny(m.NY), nz(m.NZ), dx(m.DX), zmax(m.zmax), values(m.Values(), m.Values() + m.CellCount())
    {
    }
    bool operator==(const Snapshot&) const = default;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string home = MakeFuzzHome();
    if (!home.empty()) {
        g_path = home + "/input.xml";
    }
    std::fclose(stdout); // the XML layer's trace lines
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One model, block and message recorder for the whole run: each costs settings reads and writes.
    static CGridModel* model = new CGridModel();
    static CSiteAndDataInformation* block = new CSiteAndDataInformation();
    static CScriptedUserInteraction* ui = new CScriptedUserInteraction();
    if (std::FILE* f = std::fopen(g_path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    ui->Clear();
    Snapshot before(*model);
    const std::string project = block->m_investigation.m_project;
    int result = OpenModelFromStandardXml(g_path, block, *model, 100.0f);
    if (result < 0 && (!(Snapshot(*model) == before) || block->m_investigation.m_project != project))
        std::abort();
    if (result == 0 && !model->CellsFit())
        std::abort();

    CStandardXMLTag3D tags;
    CXmlDocument doc(g_path);
    CXmlElement root = doc.GetRootElement();
    if (std::optional<CXmlElement> header = root.FindChild(tags.m_header))
        ReadXml(*block, header->Node().first_child(), tags);
    return 0;
}
