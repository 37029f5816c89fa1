// "Upload a current 3D model to database": the sign-in on the document's database client, the
// database user and project from a new upload client, the survey metadata confirmed, then the
// model file and the header file written into the data folder and sent. The dialogs come in as
// functions, so the command runs the same under the toolkit and under a test script.
#pragma once

#include "interchange/database/GeophysicalDatabase.h"

#include <functional>
#include <string>

class CGridModel;
class CLocationInformation;
class CSiteAndDataInformation;

// The user name and password dialog (CDlgUsernameAndPassword) on the two texts: IDOK or
// IDCANCEL; it may throw, and then the texts it holds are used.
using SignInDialog = std::function<int(std::string& userName, std::string& password)>;

// What the database dialog (CDlgDatabaseInformation) is preset with and gives back.
struct CDatabaseChoice {
    std::string defaultProjectName; // "PROJECT_NAME_TO_UPLOAD"
    int signedIn = 0;
    int openToPublic = 0;
    int userIndex = 0;    // 0 is the entry "-----"
    int projectIndex = 0; // into the client's project list, which the dialog fetches
};

struct CUploadDialogs {
    SignInDialog signIn;
    // False on Cancel. Gets the upload client with its user list.
    std::function<bool(CGeophysicalDatabase& client, CDatabaseChoice& choice)> chooseDatabase;
    // CVoxtraDoc::EditInvestigationInformation and EditAcquisitionInformation: false on Cancel.
    std::function<bool()> editInvestigation;
    std::function<bool()> editAcquisition;
};

// CVoxtraDoc::SignInForUpload on the document's client: 1 when the server accepted the name and
// password (then stored), else 0.
int SignInForUpload(CGeophysicalDatabase& client, const SignInDialog& dialog);

struct CModelUpload {
    CGeophysicalDatabase& documentClient;  // m_pDatabase
    const CGridModel& model;               // its metadata and georeference
    CLocationInformation& locations;       // the location list of the document's m_pInformation
    const CSiteAndDataInformation& header; // the document's m_pInformation
    std::string folder;                    // g_currentFolder
    ModelFileWriter writeModel;            // SaveGridModelFile with the document's values
    CUploadDialogs dialogs;
};

// CVoxtraView::OnUploadModel. True when the files were handed to the client.
bool UploadCurrentModel(CModelUpload& in);
