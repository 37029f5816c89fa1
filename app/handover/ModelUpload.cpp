#include "app/handover/ModelUpload.h"

#include "foundation/helpers/Settings.h"
#include "geo/georef/GeoReference.h"
#include "model/GridModel.h"
#include "platform/UserInteraction.h"
#include "survey/metadata/LocationInformation.h"
#include "survey/metadata/SiteAndDataInformation.h"

#include <exception>
#include <memory>

int SignInForUpload(CGeophysicalDatabase& client, const SignInDialog& dialog)
{
    std::string userName = client.m_userName, password = client.m_password;
    try {
        if (!dialog || dialog(userName, password) != IDOK)
            return 0;
    } catch (const std::exception&) {
        UI().Message("Error in checking user and pasword");
    }
    client.m_userName = userName;
    client.m_password = password;
    if (client.CheckPassword() == 0) {
        // A request that failed, or an empty user name, has said so already: one message, not a
        // second about authority.
        if (client.m_lastCheck == CGeophysicalDatabase::CheckResult::Refused)
            UI().Message("You have no authority to upload data.");
        return 0;
    }
    client.m_userName = userName;
    client.m_password = password;
    client.SaveSettings();
    client.m_almighty = 0;
    return 1;
}

namespace
{

// The four corners of the model's own georeference, top-left, bottom-left, bottom-right,
// top-right; without one the records keep their not-set marks.
void ReplaceLocations(CLocationInformation& locations, const CGridModel& model)
{
    locations.m_locations.assign(4, CLocation{});
    for (CLocation& l : locations.m_locations) {
        l.m_latitude = 1000.0;
        l.m_longitude = 1000.0;
        l.m_zone = -1;
        l.m_easting = -10000000.0;
        l.m_northing = -10000000.0;
        l.m_x = l.m_y = l.m_elevation = 0.0;
        l.m_value = l.m_distance = 0.0f;
    }
    if (!model.geoReference)
        return;
    const CGeoReference::Corner order[4] = {CGeoReference::TopLeft, CGeoReference::BottomLeft,
                                            CGeoReference::BottomRight, CGeoReference::TopRight};
    for (int n = 0; n < 4; ++n) {
        const CGeoCornerPoint* corner = model.geoReference->corners[order[n]].get();
        if (corner == nullptr)
            continue;
        locations.m_locations[n].m_latitude = corner->latitude;
        locations.m_locations[n].m_longitude = corner->longitude;
    }
}

} // namespace

bool UploadCurrentModel(CModelUpload& in)
{
    auto client = std::make_unique<CGeophysicalDatabase>();
    CDatabaseChoice choice;
    GetAppRegistryString("PROJECT_NAME_TO_UPLOAD", choice.defaultProjectName);
    if (SignInForUpload(in.documentClient, in.dialogs.signIn) == 0)
        return false;
    // The upload client read its credentials before the sign-in stored the new ones; it works,
    // and saves at the end, with the pair the server just accepted.
    client->m_userName = in.documentClient.m_userName;
    client->m_password = in.documentClient.m_password;
    choice.signedIn = 1;
    choice.openToPublic = client->m_public;

    // Any reply goes on to the dialog, also one that lists no user; no reply has said why.
    int received = 0;
    try {
        received = client->FetchUsers();
    } catch (const std::exception&) {
        UI().Message("Error in getting user list");
        return false;
    }
    if (received <= 0)
        return false;
    choice.openToPublic = client->m_public;
    if (!in.dialogs.chooseDatabase || !in.dialogs.chooseDatabase(*client, choice))
        return false;
    client->m_selectedUser = choice.userIndex - 1;
    client->m_selectedProject = choice.projectIndex;
    client->m_public = choice.openToPublic;
    // The client would read the user and project ids at these indices.
    if (client->m_selectedUser < 0 || client->m_selectedUser >= static_cast<int>(client->m_users.size()) ||
        client->m_selectedProject < 0 ||
        client->m_selectedProject >= static_cast<int>(client->m_projects.size())) {
        UI().Message("Choose a database user and a project before uploading.");
        return false;
    }
    if (!in.dialogs.editInvestigation || !in.dialogs.editInvestigation())
        return false;
    if (!in.dialogs.editAcquisition || !in.dialogs.editAcquisition())
        return false;
    if (!UI().AskYesNo("Are you sure you want to upload data to database ?"))
        return false;

    const CSiteAndDataInformation& metadata = *in.model.metadata;
    const std::string method = metadata.m_survey.GetMethodUpperCode();
    const std::string siteName = metadata.m_site.m_name;
    const std::string application = metadata.m_investigation.m_application;

    ReplaceLocations(in.locations, in.model);
    std::string modelPath, headerPath;
    if (!WriteUploadFiles(in.folder, in.header, in.writeModel, modelPath, headerPath))
        return false;
    client->UploadModel(modelPath, siteName, application, method, headerPath, 1);
    client->SaveSettings();
    return true;
}
