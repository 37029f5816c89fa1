#include "interchange/standardxml/StandardXmlModel.h"

#include "interchange/standardxml/GridModelXml.h"
#include "interchange/standardxml/SiteAndDataInformationXml.h"
#include "interchange/standardxml/StandardXMLTag3D.h"
#include "model/GridModel.h"
#include "platform/UserInteraction.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlElement.h"
#include "platform/xml/XmlException.h"
#include "survey/metadata/SiteAndDataInformation.h"

int SaveModelToStandardXml(const std::string& path, const CSiteAndDataInformation* block,
                           const CGridModel* model)
{
    CStandardXMLTag3D tags;
    try {
        CXmlDocument doc;
        doc.AppendComment(kStandardXmlComment);
        CXmlElement root(doc, tags.m_site);
        root.AppendChild(tags.m_database).AppendChildText(tags.m_database, kStandardXmlFormat);
        CXmlElement header = root.AppendChild(tags.m_header);
        if (block != nullptr)
            WriteXml(*block, header, tags);
        if (model != nullptr) {
            CXmlElement model3d = root.AppendChild(tags.m_model_3d);
            WriteXmlBody(*model, model3d, tags);
        }
        doc.Save(path);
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
    CXmlDocument doc(path);
    CXmlElement root = doc.GetRootElement();
    std::string problem;
    std::optional<CXmlElement> model3d;
    if (!root.HasElement())
        problem = doc.LoadError().empty() ? "it holds no root element" : doc.LoadError();
    else if (!(model3d = root.FindChild(tags.m_model_3d)))
        problem = "it holds no \"" + tags.m_model_3d + "\" element";
    // The cube is read whole before it replaces the model's cells; the header, which cannot
    // fail, follows only a cube that was taken, so a refused file changes nothing.
    if (problem.empty() && ReadXmlBody(model, *model3d, tags, threshold, problem) >= 0) {
        std::optional<CXmlElement> header = root.FindChild(tags.m_header);
        if (block != nullptr && header && header->element.first_child())
            ReadXml(*block, header->element.first_child(), tags);
        return 0;
    }
    UI().Message("The 3D model XML file \"" + path + "\" was not read: " + problem + ".");
    return -1;
}
