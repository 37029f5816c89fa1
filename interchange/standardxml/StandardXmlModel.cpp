#include "interchange/standardxml/StandardXmlModel.h"

#include "interchange/standardxml/GridModelXml.h"
#include "interchange/standardxml/SiteAndDataInformationXml.h"
#include "interchange/standardxml/StandardXMLTag3D.h"
#include "model/GridModel.h"
#include "platform/AtomicFile.h"
#include "platform/UserInteraction.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlElement.h"
#include "platform/xml/XmlException.h"
#include "platform/xml/XmlStreamReader.h"
#include "survey/metadata/SiteAndDataInformation.h"

#include <unistd.h>

namespace
{

constexpr size_t kMaxHeldBytes = size_t(16) << 20;

// The document as it streams by: the root "site", its first "header" built as DOM
// nodes for the metadata readers, and its first "model_3d" handed to the cube reader.
class CStandardXmlReader : public IXmlStreamHandler
{
public:
    CStandardXmlReader(const CStandardXMLTag3D& tags, uint64_t fileBytes)
        : m_tags(tags), m_cube(tags, fileBytes)
    {
    }

    XmlStreamChoice StartElement(std::string_view name, int depth, pugi::xml_node& buildInto) override
    {
        // Every document of the suite has the root "site": another root shows a file of another
        // kind, which is read no further.
        if (depth == 0) {
            if (name == m_tags.m_site)
                return XmlStreamChoice::Enter;
            m_otherRoot = name;
            return XmlStreamChoice::Stop;
        }
        if (depth == 1) {
            if (name == m_tags.m_header && !m_header.first_child()) {
                buildInto = m_header;
                return XmlStreamChoice::Build;
            }
            if (name == m_tags.m_model_3d && !m_sawModel3d) {
                m_sawModel3d = m_inModel3d = true;
                return XmlStreamChoice::Enter;
            }
            return XmlStreamChoice::Skip;
        }
        return m_cube.StartElement(name, depth - 2);
    }
    void EndElement(int depth) override
    {
        if (depth == 1)
            m_inModel3d = false;
        else if (depth >= 2)
            m_cube.EndElement(depth - 2);
    }
    void Text(std::string_view text, int depth) override
    {
        if (depth >= 2)
            m_cube.Text(text, depth - 2);
    }
    void OtherNode(int depth) override
    {
        if (depth >= 2)
            m_cube.OtherNode(depth - 2);
    }

    // A header or a cube field holds a few words; the cells go by one at a time.
    size_t MaxHeldBytes() const override { return kMaxHeldBytes; }

    // The root's name when it was not "site"; empty otherwise.
    const std::string& OtherRoot() const { return m_otherRoot; }
    bool SawModel3d() const { return m_sawModel3d; }
    CGridModelXmlReader& Cube() { return m_cube; }
    // The built "header" element; empty when the document has none.
    pugi::xml_node Header() const { return m_header.first_child(); }

private:
    const CStandardXMLTag3D& m_tags;
    CGridModelXmlReader m_cube;
    pugi::xml_document m_header;
    std::string m_otherRoot;
    bool m_sawModel3d = false;
    bool m_inModel3d = false;
};

} // namespace

int SaveModelToStandardXml(const std::string& path, const CSiteAndDataInformation* block,
                           const CGridModel* model)
{
    if (model != nullptr)
        if (const std::string refusal = model->SaveRefusal(); !refusal.empty()) {
            UI().Message(refusal);
            return 0;
        }
    CStandardXMLTag3D tags;
    try {
        CXmlDocument doc;
        doc.AppendComment(kStandardXmlComment);
        CXmlElement root(doc, tags.m_site);
        root.AppendChild(tags.m_database).AppendChildText(tags.m_database, kStandardXmlFormat);
        CXmlElement header = root.AppendChild(tags.m_header);
        if (block != nullptr)
            WriteXml(*block, header, tags);
        if (model == nullptr) {
            doc.Save(path);
        } else {
            CXmlElement model3d = root.AppendChild(tags.m_model_3d);
            CXmlElement cube = WriteXmlBody(*model, model3d, tags);
            doc.Save(path, cube, [&](CXmlStreamWriter& out) { WriteXmlCells(*model, out, tags); });
        }
    } catch (const CXmlException& e) {
        UI().Message("The XML file \"" + path + "\" could not be saved: " + e.what());
        return 0;
    }
    return 1;
}

int OpenModelFromStandardXml(const std::string& path, CSiteAndDataInformation* block, CGridModel& model,
                             float threshold)
{
    CStandardXMLTag3D tags;
    // A file that cannot be opened says the system's reason.
    FileReadResult why = FileReadResult::Ok;
    size_t fileBytes = 0;
    const int fd = OpenRegularFile(path, why, &fileBytes);
    if (fd < 0) {
        TellFileCannotBeRead(path, why);
        return -1;
    }
    close(fd);
    CStandardXmlReader reader(tags, static_cast<uint64_t>(fileBytes));
    std::string problem;
    // The whole file is read before anything changes; the header, which cannot fail, follows
    // only a cube that was taken, so a refused file changes nothing.
    if (!XmlReadStream(path, reader, problem)) {
        // the parser's reason stands
    } else if (!reader.OtherRoot().empty()) {
        problem = "it is not a 3D model document: its root element is \"" + reader.OtherRoot() +
                  "\", not \"" + tags.m_site + "\"";
    } else if (!reader.SawModel3d()) {
        problem = "it holds no \"" + tags.m_model_3d + "\" element";
    } else if (reader.Cube().Install(model, threshold, problem) >= 0) {
        pugi::xml_node header = reader.Header();
        if (block != nullptr && header.first_child())
            ReadXml(*block, header.first_child(), tags);
        return 0;
    }
    UI().Message("The 3D model XML file \"" + path + "\" was not read: " + problem + ".");
    return -1;
}
