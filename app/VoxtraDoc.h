// Voxtra's one document: created once at start-up and kept until the process ends. It owns what
// says how things are shown and where they go (map settings, the 3D scene's camera link, the
// bedrock parameters, the buffer .geo files are read into, the 2D plotting program's path, the
// database client, the survey metadata, the hand-over block "GeneralDataForQuellion"). The grid
// model and the section data sets are not its own: they live in g_dataSetTable.
//
// No toolkit here: the wx document forwards Open and Save to OpenFile and SaveFile, and talks to
// the user only through UI().
#pragma once

#include "foundation/contracts/BedrockParameters.h"
#include "foundation/contracts/Camera3D.h"
#include "foundation/contracts/DisplayMode2D.h"
#include "foundation/contracts/DocumentValue.h"
#include "foundation/contracts/MapDrawing.h"
#include "platform/SharedMemory.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CBinaryReader;
class CGeophysicalDatabase;
class COptionalPointList;
class CGeoReference;
class CGridModel;
struct CGridGeometry;
class CSiteAndDataInformation;
class CStrovikData;

// What the document needs of the 3D scene, which the 3D display builds and attaches once. Until a
// scene is attached the document keeps a camera of its own, so model files keep their camera.
class IDocumentScene
{
public:
    virtual ~IDocumentScene() = default;
    virtual CCamera3D& Camera() = 0;
    // After a model file was read: the angle tables re-based on the camera's angles (entry i =
    // angle + i 2 pi / count, the camera's angle = the entry at its index) and the zoom table
    // rebuilt around the camera's zoom.
    virtual void RebaseTables() = 0;
    // Drops every cached 3D picture.
    virtual void ClearImageCache() = 0;
};

// The 2680-byte block through which sections are handed to the 2D plotting program; opened once
// for writing when the document is made (mode 0600), never closed. `writePosition` is the
// offset the next hand-over writes at.
struct CSharedBlock {
    static constexpr size_t kSize = 2680;
    static constexpr const char* kName = "/GeneralDataForQuellion";
    // kName in the program; tests give a block of their own.
    std::string name = kName;
    CSharedMemory memory;
    size_t writePosition = 0;
    // False when the block could not be made; the hand-over makes it again then.
    bool IsMapped() const { return memory.IsOpen(); }
};

// 1 model file (.md3), 0 .geo file, -1 other: the first spelling found anywhere in the name.
int GetModelFileKind(const std::string& name);
// The name a model file is saved under: `path`, with ".md3" added when its file name is not of
// kind 1, so that File Open reads back what was written.
std::string WithModelExtension(const std::string& path);

class CVoxtraDoc
{
public:
    // The hand-over block is made under `sharedBlockName`.
    explicit CVoxtraDoc(const std::string& sharedBlockName = CSharedBlock::kName);
    ~CVoxtraDoc();
    CVoxtraDoc(const CVoxtraDoc&) = delete;
    CVoxtraDoc& operator=(const CVoxtraDoc&) = delete;

    // File New: nothing the document or the data-set table holds is cleared.
    bool OnNewDocument() { return true; }

    // File Open (the menu, the recent files, the command line). True when the file was read and
    // becomes the document's path; false leaves the path where it was, so a later Save never
    // writes over a file that could not be read.
    bool OpenFile(const std::string& path);
    // File Save: the document's path when it names a model file and the shown model was read
    // from or saved to it (ModelFile), else the Save As dialog (path empty means no path), whose
    // name is taken WithModelExtension. The path written, which the shown model then comes from,
    // or nothing when cancelled or failed (a failure is reported and the old file kept).
    std::optional<std::string> Save(const std::string& currentPath);
    // Writes the model file through a temporary file; shows "3D geophysical model file was saved
    // !" on success and a failure message otherwise (for a model no save may write, the model's
    // reason, before anything is written).
    bool SaveFile(const std::string& path);
    // Shows why no save may write the model, when none may (its cells no longer fit its grid),
    // so that no name is asked for first; true then.
    bool TellSaveRefusal() const;
    // The model file with the document's values, without a message: Save's writer and the upload's.
    bool WriteModelFile(const std::string& path);

    // The .geo road: reads the file into m_pGeoData and appends its sections as data sets.
    // True when the file was read.
    bool LoadGeoFile(const std::string& path);
    // The .md3 road of File Open: ReadModelFile with the profile's "DEFAULT_VALUE". True when
    // the model was read.
    bool LoadModelFile(const std::string& path);
    // The one .md3 reading of File Open and "Open 3D grid model (.md3)": reads the model,
    // flags the cells below `threshold` and sets the program up for it (SetUpLoadedModel), the
    // file becoming the one the model came from. The cell count; -1 when the file was refused
    // or could not be read, said why, with the model and the document as they were.
    int ReadModelFile(const std::string& path, float threshold);

    // The file the shown model was read from or saved to by File Open or Save; empty while it
    // came from none.
    const std::string& ModelFile() const { return m_modelFile; }
    // Values read from `path` replaced the shown model's: Save asks for a name unless the
    // document's path is that file, and the title names it.
    void ModelReadFrom(const std::string& path);
    // A whole model read from `path` (of file version `version`; 0 for a file without one)
    // replaced the shown one: the cached pictures dropped, SetUpLoadedModel, ModelReadFrom.
    // The cell count.
    int ModelReplacedFrom(int version, const std::string& path);
    // Shows the name of the file the model came from as the title; the wx layer installs it.
    void SetShowModelFile(std::function<void(const std::string&)> show) { m_showModelFile = std::move(show); }

    void ApplyUnitSettings();
    // Appends a data set for each of the first `sections` sections of m_pGeoData after the
    // table's count (the caller raises the count).
    void ConvertSectionsToDataSets(int sections);
    // Recomputes the model's extent from every data set, traces to "SearchArea.txt" in the
    // current data folder, shows the extent; the number of 3D soundings counted. Given `into`,
    // the extent goes there (the model's own without a data set) and the model keeps its own.
    int WriteSearchAreaFile(CGridGeometry* into = nullptr);
    // After a model was read (also by Open .md3 and Open .xml): NX*NY*NZ.
    int SetUpLoadedModel(int version, const std::string& path);

    // Axis configuration (ID_AXIS_CONFIGURATION): the axis pair of the current 2D mode in CDlgAxis; true on
    // OK.
    bool EditAxisSettings();
    // Asks for the 2D plotting program's executable; true on OK (stored as "StrovikString").
    bool LocateStrovikProgram();
    bool EditInvestigationInformation();
    bool EditAcquisitionInformation();
    // ID_INVESTIGATION_INFORMATION and ID_DATA_ACQUISITION_INFORMATION.
    void OnInvestigationInformation();
    void OnDataAcquisitionInformation();

    CCamera3D& Camera();
    void AttachScene(IDocumentScene* scene) { m_pScene = scene; }
    // Every load drops the cached 3D pictures and raises this counter; the view redraws its 3D
    // picture when the counter differs from the one it last drew.
    unsigned LoadCount() const { return m_loadCount; }

    // Asks the views to repaint; the wx layer installs it.
    void SetUpdateAllViews(std::function<void()> update) { m_updateAllViews = std::move(update); }
    void UpdateAllViews();

    // Members, in the document's order.
    int m_nGeoSections = 0;
    int m_nKmlImageWidth = 16000;
    int m_nKmlImageHeight = 16000;
    std::unique_ptr<CMapDrawing> m_pMapDrawing;
    IDocumentScene* m_pScene = nullptr; // not owned: the 3D display's scene, attached once
    std::unique_ptr<CBedrockParameters> m_pBedrock;
    int m_iMode2D = PlanSlice;
    std::unique_ptr<CStrovikData> m_pGeoData; // 1000 columns, 50 rows, 100 sections
    std::string m_strStrovikPath;
    int m_bGeoUtm = 0;
    std::unique_ptr<CGeophysicalDatabase> m_pDatabase;
    std::unique_ptr<CSiteAndDataInformation> m_pInformation; // with its location part
    int m_iUtmZone = 0;
    CDocumentValue m_nDocumentValue;
    std::unique_ptr<CSharedBlock> m_pSharedBlock;
    std::unique_ptr<CGeoReference> m_pGlobalGeoReference; // built by the topography builder
    std::unique_ptr<COptionalPointList> m_pBedrockExtra;  // built by the bedrock-picking command

private:
    void AfterLoad();

    CCamera3D m_ownCamera;
    unsigned m_loadCount = 0;
    std::function<void()> m_updateAllViews;
    std::string m_modelFile;
    std::function<void(const std::string&)> m_showModelFile;
};

// Reads the bedrock parameters as the document starts them: profile "DepthToBeAveraged" (30.0)
// and "fMinimumDepth" (0.0), shared "fBedrockVelocity" (450.0 kept when absent),
// "fBedrockVelocitySlope" and "fBedrockVelocityMax" (absent reads as 0), the maximum raised to
// the velocity last.
CBedrockParameters LoadBedrockParameters();

// Update rule of the commands that need a grid: NX >= 1 and NY >= 1.
bool OnUpdateGridPresent(const CGridModel* model);

// The one document, for the commands of the view; null until the program made it.
CVoxtraDoc* TheDocument();
void SetTheDocument(CVoxtraDoc* document);
