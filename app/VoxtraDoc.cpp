/*
 * Holds the document side of the program: it opens .geo section files and .md3 model files, saves
 * the grid model, and runs the settings dialogs that change model data. The loaded content lives
 * mostly outside the object, in the grid model from TheGridModel(), in g_dataSetTable and in
 * g_traveltimeData, so these methods change shared state. A .geo file appends its sections to the
 * table as data sets, then the model's extent is recomputed from them. An .md3 file replaces the
 * model and then passes through ModelReplacedFrom, which clears cached pictures, applies units and
 * axes and records the path. Save writes without asking only to the file the shown model came
 * from.
 */
#include "app/VoxtraDoc.h"

#include "app/CommandFileDialog.h"
#include "app/CommandTable.h"
#include "app/TheGridModel.h"
#include "app/VoxtraView.h"
#include "app/dialogs/DlgAcquisitionAndAnalysis.h"
#include "app/dialogs/DlgAxis.h"
#include "app/dialogs/DlgInvestigationInformation.h"
#include "app/dialogs/OptionalPointList.h"
#include "app/drawing/MapDrawer.h"
#include "app/handover/StrovikLink.h"
#include "foundation/helpers/Globals.h"
#include "foundation/helpers/Language.h"
#include "foundation/helpers/Settings.h"
#include "foundation/helpers/StringHelpers.h"
#include "foundation/helpers/Units.h"
#include "geo/georef/GeoReference.h"
#include "interchange/database/GeophysicalDatabase.h"
#include "interchange/geofile/StrovikData.h"
#include "model/DataSetTable.h"
#include "model/GridGeometry.h"
#include "model/GridModel.h"
#include "model/GridModelMd3.h"
#include "model/geosection/Section.h"
#include "model/section/OrvandelData3D.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/AtomicFile.h"
#include "platform/BinaryStream.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "platform/UserInteraction.h"
#include "platform/WriteTarget.h"
#include "survey/metadata/LocationInformation.h"
#include "survey/metadata/SiteAndDataInformation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{

// Not an owner: SetTheDocument stores the pointer as given, and the document's destructor clears
// it when it still points at that document.
CVoxtraDoc* g_theDocument = nullptr;

constexpr const char* kDefaultStrovikPath = "c:\\Program Files (x86)\\Quellion\\Strovik.exe";

// File Open's word on a file of either kind that could not be read: the path and why.
void TellNotOpened(const std::string& path, FileReadResult why)
{
    UI().Message(
        Sprintf("Failed to open document.\n%s: %s", path.c_str(), FileReadReason(path, why).c_str()));
}

// Both limits are inclusive, so latitude 0 with longitude 0 passes. A NaN fails the comparisons
// and counts as not geographic.
bool IsGeographic(const CLocation& location)
{
    return location.m_latitude >= -90.0 && location.m_latitude <= 90.0 && location.m_longitude >= -180.0 &&
           location.m_longitude <= 180.0;
}

} // namespace

// Returns 1 for a model file, 0 for a .geo file and -1 for neither. The spelling is looked for
// anywhere in the text, and .md3 is tried first, so "a.geo.md3" is a model file.
int GetModelFileKind(const std::string& name)
{
    for (const char* spelling : {".md3", ".MD3", ".Md3", ".mD3"})
        if (name.find(spelling) != std::string::npos)
            return 1;
    for (const char* spelling : {".geo", ".GEO", ".Geo", ".gEO"})
        if (name.find(spelling) != std::string::npos)
            return 0;
    return -1;
}

std::string WithModelExtension(const std::string& path)
{
    // The folder is cut off before the test because a folder may itself contain ".md3":
    // "/x.md3/line" must still become "/x.md3/line.md3". An extension of another kind is kept, so
    // "a.geo" becomes "a.geo.md3"; Save strips it beforehand for the name it proposes.
    const size_t separator = FindLastSeparator(path);
    const std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
    return GetModelFileKind(name) == 1 ? path : path + ".md3";
}

// Mixes two stores: the depths come from the profile over a preset default, the velocities from
// the application registry.
CBedrockParameters LoadBedrockParameters()
{
    CBedrockParameters p;
    p.DepthToBeAveraged = 30.0f;
    GetProfileFloat("DepthToBeAveraged", p.DepthToBeAveraged);
    // The shared reader writes 0 into an absent value: the 450 default must survive that.
    float value = 0.0f;
    p.fBedrockVelocity = 450.0f;
    if (GetAppRegistryFloat("fBedrockVelocity", value))
        p.fBedrockVelocity = value;
    GetAppRegistryFloat("fBedrockVelocitySlope", p.fBedrockVelocitySlope);
    GetAppRegistryFloat("fBedrockVelocityMax", p.fBedrockVelocityMax);
    p.fMinimumDepth = 0.0f;
    GetProfileFloat("fMinimumDepth", p.fMinimumDepth);
    // Keeps the maximum from lying below the velocity itself: with a velocity of 450 and a stored
    // maximum of 0, the maximum becomes 450.
    if (p.fBedrockVelocityMax < p.fBedrockVelocity)
        p.fBedrockVelocityMax = p.fBedrockVelocity;
    return p;
}

// Tests the horizontal size alone; NZ plays no part. A null model is allowed and counts as no
// grid.
bool OnUpdateGridPresent(const CGridModel* model)
{
    return model != nullptr && model->NX >= 1 && model->NY >= 1;
}

CVoxtraDoc* TheDocument()
{
    return g_theDocument;
}

void SetTheDocument(CVoxtraDoc* document)
{
    g_theDocument = document;
}

// Prepares everything the loaders rely on: the section store, the map drawing, the bedrock
// parameters and the site information exist from here on, so later methods use them without a null
// test.
CVoxtraDoc::CVoxtraDoc(const std::string& sharedBlockName)
{
    m_pInformation = std::make_unique<CSiteAndDataInformation>();
    m_pInformation->m_locationInformation = new CLocationInformation;
    m_pBedrock = std::make_unique<CBedrockParameters>(LoadBedrockParameters());
    m_pGeoData = std::make_unique<CStrovikData>();
    m_pGeoData->Allocate(1000, 50, 100);
    // Allocate makes room for sections, but none has been read yet, so the count must start at 0.
    m_pGeoData->m_sectionCount = 0;
    m_pGeoData->m_defaultValueMinimum = -1.0e8f;
    m_strStrovikPath = GetProfileString("general", "StrovikString", kDefaultStrovikPath);
    int language = 0;
    GetAppRegistryInt("Language", language);
    g_language = language;
    m_pMapDrawing = std::make_unique<CMapDrawing>();
    m_pSharedBlock = std::make_unique<CSharedBlock>();
    m_pSharedBlock->name = sharedBlockName;
    std::string problem;
    // The write position is reset only once the memory exists. Construction goes on without the
    // shared block if it cannot be created.
    if (m_pSharedBlock->memory.Create(m_pSharedBlock->name, CSharedBlock::kSize, &problem))
        m_pSharedBlock->writePosition = 0;
    m_pDatabase = std::make_unique<CGeophysicalDatabase>();
}

CVoxtraDoc::~CVoxtraDoc()
{
    // The location information is a raw pointer made with new in the constructor, so it is deleted
    // here while its holder still exists, and then nulled.
    if (m_pInformation) {
        delete m_pInformation->m_locationInformation;
        m_pInformation->m_locationInformation = nullptr;
    }
    // Another document may have been registered meanwhile; its pointer must not be cleared.
    if (g_theDocument == this)
        g_theDocument = nullptr;
}

// The scene's camera is the one in use while a scene is attached; without one the document's own
// camera stands in, so that loading and saving work in both cases. The two are separate objects,
// and nothing is copied between them here.
CCamera3D& CVoxtraDoc::Camera()
{
    return m_pScene ? m_pScene->Camera() : m_ownCamera;
}

void CVoxtraDoc::UpdateAllViews()
{
    if (m_updateAllViews)
        m_updateAllViews();
}

// Called after new content has replaced or joined the old. The counter rises with each such load,
// so a changed value means different content.
void CVoxtraDoc::AfterLoad()
{
    // Pictures of the previous content must never be shown for the new one.
    if (m_pScene)
        m_pScene->ClearImageCache();
    ++m_loadCount;
}

// The extension alone picks the loader. Returns false when nothing was loaded, and the user has
// been told if the kind was unknown.
bool CVoxtraDoc::OpenFile(const std::string& path)
{
    switch (GetModelFileKind(path)) {
    case 0:
        return LoadGeoFile(path);
    case 1:
        return LoadModelFile(path);
    default:
        UI().Message(Sprintf("The file \"%s\" is not a model file (.md3 or .geo).", path.c_str()));
        return false;
    }
}

// Returns the path written, or nothing when the save was refused, cancelled or failed. The
// caller's path is used unasked only if it names an .md3 file and equals m_modelFile; otherwise
// the dialog decides. m_modelFile changes only after a successful write, so a failed save leaves
// the document tied to its earlier file.
std::optional<std::string> CVoxtraDoc::Save(const std::string& currentPath)
{
    std::string path = currentPath;
    // Asked before the dialog, so that the user does not choose a name for a model that cannot be
    // saved.
    if (TellSaveRefusal())
        return std::nullopt;
    // A model that came from another file is never written over this one unasked.
    if (path.empty() || GetModelFileKind(path) != 1 || path != m_modelFile) {
        // "Save 3D grid model (.md3)" is the menu's form of this save.
        FileDialogRequest request = CommandFileDialog(ID_SAVE_MD3, "All Files (*.*)|*");
        // The name proposed is that of the file the shown model came from, as the title says.
        const std::string& proposed = m_modelFile.empty() ? currentPath : m_modelFile;
        if (!proposed.empty()) {
            request.initialFolder = GetFolderOfPath(proposed);
            // Skips the folder and the separator after it: for "/data/line.geo" the folder has 5
            // characters, so the name starts at index 6. A path without a folder has no separator
            // to skip. The name "line.geo" then loses its extension below and is proposed as
            // "line.md3".
            std::string name =
                proposed.substr(request.initialFolder.size() + (request.initialFolder.empty() ? 0 : 1));
            // What is written is a model file, whatever the shown model was read from.
            if (GetModelFileKind(name) != 1 && !RemoveExtension(name).empty())
                name = RemoveExtension(name);
            request.initialName = WithModelExtension(name);
        }
        std::optional<std::string> chosen = UI().FileSave(request);
        if (!chosen)
            return std::nullopt;
        // A chosen "line" becomes "line.md3", which is a different file from the one the dialog
        // knew about; hence the separate overwrite question that follows.
        path = WithModelExtension(*chosen);
        // The dialog asked only about the name as it was given.
        if (path != *chosen && !ConfirmOverwrite(path))
            return std::nullopt;
    }
    if (!SaveFile(path))
        return std::nullopt;
    m_modelFile = path;
    return path;
}

// Records the file the shown model came from, which Save compares with its target, and passes it
// to whoever shows it.
void CVoxtraDoc::ModelReadFrom(const std::string& path)
{
    m_modelFile = path;
    if (m_showModelFile)
        m_showModelFile(path);
}

// Needs both a grid model and data set 0, and tells the user nothing itself; SaveFile does that.
// The writer reports success as 1, and any other result counts as failure.
bool CVoxtraDoc::WriteModelFile(const std::string& path)
{
    COrvandelData3D* first = g_dataSetTable.DataSet(0);
    return g_dataSetTable.pGridModel && first &&
           SaveGridModelFile(path, g_traveltimeData, *m_pMapDrawing, *first, Camera(), *m_pBedrock,
                             m_nDocumentValue.value) == 1;
}

// Returns true when the model refuses to be saved, after showing its reason. A missing model is
// not a refusal here; SaveFile tests for that separately.
bool CVoxtraDoc::TellSaveRefusal() const
{
    if (!g_dataSetTable.pGridModel)
        return false;
    const std::string refusal = g_dataSetTable.pGridModel->SaveRefusal();
    if (!refusal.empty())
        UI().Message(refusal);
    return !refusal.empty();
}

// The refusal is tested again although Save has already done so, because this method can be called
// on its own with a path.
bool CVoxtraDoc::SaveFile(const std::string& path)
{
    if (!g_dataSetTable.pGridModel || !g_dataSetTable.DataSet(0))
        return false;
    if (TellSaveRefusal())
        return false;
    // Created before the write, since its reason is asked for after a failed one.
    CWriteProblemNote why;
    if (!WriteModelFile(path)) {
        UI().Message(Sprintf("The model file could not be written:\n%s", why.PathAndReason(path).c_str()));
        return false;
    }
    UI().Message("3D geophysical model file was saved !");
    return true;
}

// Adds the file's sections behind the data sets already loaded instead of replacing them. Returns
// true once the sections have been accepted, and false if the file could not be read or does not
// fit.
bool CVoxtraDoc::LoadGeoFile(const std::string& path)
{
    // Both counts are cleared first, so after a failed read no section of an earlier file is taken
    // for one of this file.
    m_nGeoSections = 0;
    m_pGeoData->m_sectionCount = 0;
    CGridModel& model = TheGridModel();

    std::vector<float> xMaximum(100), xMinimum(100), zMaximum(100), zMinimum(100);
    bool read = false;
    FileReadResult why = FileReadResult::Ok;
    const int result = m_pGeoData->ReadGeoFile(path, m_pGeoData->m_sectionCount, xMaximum, xMinimum, zMaximum,
                                               zMinimum, &why);
    // A grid beyond the capacity has been told by the reader.
    if (result == CStrovikData::kCannotOpen)
        TellNotOpened(path, why);
    else if (result == CStrovikData::kNotRead)
        UI().Message(Sprintf("The .geo file cannot be read: it is damaged, incomplete or of a newer version "
                             "than this program reads. Nothing was loaded.\n%s",
                             path.c_str()));
    if (result == CStrovikData::kRead) {
        const int sections = m_pGeoData->m_sectionCount;
        // The room left is what counts, not the size of the table: with 98 data sets loaded, a
        // file of 3 sections is refused because 3 is more than 2.
        if (sections > CDataSetTable::kMaxDataSets - g_dataSetTable.count) {
            // The table holds 100 data sets: a file that does not fit is refused whole.
            UI().Message(Sprintf("The file holds %d sections, but only %d more data sets can be loaded.",
                                 sections, CDataSetTable::kMaxDataSets - g_dataSetTable.count));
            m_pGeoData->m_sectionCount = 0;
        } else {
            read = true;
            m_nGeoSections = sections;
            // Feet are used only when every section has unit code 2; a single section in another
            // unit sets iUnit to 0, as does a file without sections.
            bool feet = sections > 0;
            for (int s = 0; s < sections; ++s)
                feet = feet && m_pGeoData->Section(s).m_lengthUnitCode == 2;
            model.iUnit = feet ? 1 : 0;
            if (sections > 0) {
                // The colour scale belongs to the whole map, so it is taken from the first section
                // alone.
                const CStrovikData::SectionSettings& st = m_pGeoData->Settings(0);
                const int n = static_cast<int>(st.levels.size());
                CColorScale& scale = m_pMapDrawing->colorScale;
                if (n > 0 && scale.Allocate(n)) {
                    // Each class takes the value of the level after it: levels 100, 200, 300
                    // become 200, 300, 100000. The last class has no following level and gets the
                    // large closing value instead.
                    for (int j = 0; j + 1 < n; ++j)
                        scale.levelValues[size_t(j)] = st.levels[size_t(j) + 1].value;
                    scale.levelValues[size_t(n) - 1] = 100000.0f;
                    if (st.levelColoursPresent == 1) {
                        for (int j = 0; j < n; ++j) {
                            scale.red[size_t(j)] = st.levelColours[size_t(j)][0];
                            scale.green[size_t(j)] = st.levelColours[size_t(j)][1];
                            scale.blue[size_t(j)] = st.levelColours[size_t(j)][2];
                        }
                        scale.coloursSet = 1;
                    }
                    scale.MarkLoaded(false);
                }
            }
            // The order matters from here. The conversion writes to the slots starting at the
            // present count, so the count may rise only afterwards; the search area and the line
            // geometry then need the raised count to include the new sets, and the default axes
            // need the new extent.
            ConvertSectionsToDataSets(m_nGeoSections);
            g_dataSetTable.count += m_nGeoSections;
            WriteSearchAreaFile();
            model.SetLineGeometry(g_dataSetTable, g_dataSetTable.count, g_traveltimeData);
            UI().Message(Sprintf("Number of section = %d : %d", m_nGeoSections, g_dataSetTable.count));
            CMapDrawer(*m_pMapDrawing).SetDefaultAxisRanges(model);
            AfterLoad();
        }
    }
    // Runs after a failed read as well; iUnit is then unchanged, and the settings are written
    // again from it.
    ApplyUnitSettings();
    return read;
}

// Returns true for any result from 0 up, but repaints only when there are cells to show.
bool CVoxtraDoc::LoadModelFile(const std::string& path)
{
    float nullValue = -1.0e8f;
    GetProfileFloat("DEFAULT_VALUE", nullValue);
    const int cells = ReadModelFile(path, nullValue);
    if (cells > 0)
        UpdateAllViews();
    return cells >= 0;
}

// Returns the number of cells, or -1 if nothing was taken over. Data set 0 must exist, because the
// model is read into it together with the grid, the traveltime record, the map drawing, the camera
// and the bedrock parameters.
int CVoxtraDoc::ReadModelFile(const std::string& path, float threshold)
{
    CBinaryReader file;
    COrvandelData3D* first = g_dataSetTable.DataSet(0);
    // A file refused for what it is was told by the loader; the open model stays.
    FileReadResult why = FileReadResult::Ok;
    // A negative result means the file could not be opened or read and is told here. Zero means
    // the loader has already told the user, so it ends in the same -1 without a second message.
    const int loaded = first ? LoadMd3File(path, file, why) : -1;
    if (loaded < 0)
        TellNotOpened(path, why);
    if (loaded <= 0)
        return -1;
    const int version = TheGridModel().ReadMd3(file, g_traveltimeData, *m_pMapDrawing, *first, Camera(),
                                               *m_pBedrock, threshold);
    // A refused or damaged file changed nothing and must not become the document: the old model
    // stays what is shown and saved.
    if (version == CGridModel::kMd3Refused)
        return -1;
    return ModelReplacedFrom(version, path);
}

// The steps shared by whatever replaces the model. The path is recorded last, once the new model
// has been set up; the result is the cell count from SetUpLoadedModel.
int CVoxtraDoc::ModelReplacedFrom(int version, const std::string& path)
{
    AfterLoad();
    const int cells = SetUpLoadedModel(version, path);
    ModelReadFrom(path);
    return cells;
}

// Derives the unit texts from model.iUnit, so that must be set beforehand. The result goes to the
// model, the stored settings and the two horizontal axes, which keeps them in step.
void CVoxtraDoc::ApplyUnitSettings()
{
    CGridModel& model = TheGridModel();
    model.lengthUnit = LengthUnitName(model.iUnit);
    // A property unit containing "sec" is rebuilt from the length unit, so with a length unit of
    // "ft" it becomes "ft/sec". Other property units are left alone.
    if (model.propertyUnit.find("sec") != std::string::npos)
        model.propertyUnit = model.lengthUnit + "/sec";
    SetAppRegistryInt("iUnit", model.iUnit);
    SetAppRegistryString("UNIT", model.lengthUnit);
    WriteProfileString("General", "Unit", model.lengthUnit);
    WriteProfileString("General", "PropertyUnit", model.propertyUnit);
    CAxisSetting3D& axes = m_pMapDrawing->axisSetting;
    axes.axis[0].unit = model.lengthUnit; // Y
    axes.axis[1].unit = model.lengthUnit; // X
}

// Turns the read sections into data sets from slot g_dataSetTable.count upwards, without changing
// the count; the caller adds to it afterwards.
void CVoxtraDoc::ConvertSectionsToDataSets(int sections)
{
    if (sections <= 0)
        return;
    const CSection& head = m_pGeoData->Section(0);
    // The UTM zone is taken from the first section alone. A file without UTM leaves the flag and
    // zone as they were.
    if (head.m_utmInUse != 0) {
        m_bGeoUtm = 1;
        m_iUtmZone = head.m_utmZone;
    }
    for (int i = 0; i < sections && i < m_pGeoData->m_sectionCount; ++i) {
        COrvandelData3D* target = g_dataSetTable.DataSet(g_dataSetTable.count + i);
        if (!target)
            break;
        CSection& section = m_pGeoData->Section(i);
        const CStrovikData::SectionSettings& st = m_pGeoData->Settings(i);
        // Both ends in UTM only when both are georeferenced, else both in model x and y: a line
        // that mixed the two frames would have no meaning.
        int modelCoordinates = 0;
        double sx = section.m_start.m_x, sy = section.m_start.m_y;
        double ex = section.m_end.m_x, ey = section.m_end.m_y;
        if (IsGeographic(section.m_start) && IsGeographic(section.m_end)) {
            sx = section.m_start.m_easting;
            sy = section.m_start.m_northing;
            ex = section.m_end.m_easting;
            ey = section.m_end.m_northing;
            // Ends that coincide in UTM give a line of no length, even though latitude and
            // longitude were in range. The model coordinates are used instead, and the flag tells
            // SetGrid so.
            if (std::fabs(ex - sx) < 1e-6 && std::fabs(ey - sy) < 1e-6) {
                sx = section.m_start.m_x;
                sy = section.m_start.m_y;
                ex = section.m_end.m_x;
                ey = section.m_end.m_y;
                modelCoordinates = 1;
            }
        } else {
            modelCoordinates = 1;
        }
        // Computed after the frame is settled, so the length belongs to the same coordinates as
        // the ends passed on below.
        const double length = std::hypot(ex - sx, ey - sy);
        const int columns = std::max(0, st.nx);
        const int rows = std::max(0, st.nz);
        if (target->IsAllocated())
            target->FreeArrays();
        target->InitAndClear(columns + 2, columns + 2, rows + 2, 0, 0, 0);
        // Node rows of the section's column lines; a cell-valued grid repeats its last cell at
        // the bottom node so that every node row is whole.
        const int nodes = rows + 1;
        // Geometry needs one more column line than there are cell columns, while values are held
        // per column: 10 columns have 11 lines of x and z but 10 of values.
        std::vector<std::vector<float>> x(static_cast<size_t>(columns) + 1,
                                          std::vector<float>(static_cast<size_t>(nodes)));
        std::vector<std::vector<float>> z = x;
        std::vector<std::vector<float>> v(static_cast<size_t>(columns),
                                          std::vector<float>(static_cast<size_t>(nodes)));
        for (int c = 0; c <= columns; ++c)
            for (int k = 0; k < nodes; ++k) {
                const size_t at = size_t(c) * size_t(rows + 1) + size_t(k);
                x[size_t(c)][size_t(k)] = at < st.nodeX.size() ? st.nodeX[at] : 0.0f;
                z[size_t(c)][size_t(k)] = at < st.nodeZ.size() ? st.nodeZ[at] : 0.0f;
            }
        const bool atNodes = section.m_valueLocation != 0;
        for (int c = 0; c < columns; ++c)
            for (int k = 0; k < nodes; ++k) {
                // Cell values have a stride of rows, node values one of rows + 1. With 3 rows,
                // column 2 and bottom node 3, a cell-valued grid reads 2 * 3 + 2 = 8, its last
                // cell again. With no rows the index is meaningless, and the test for rows below
                // keeps it from being used.
                const size_t at = atNodes ? size_t(c) * size_t(rows + 1) + size_t(k)
                                          : size_t(c) * size_t(rows) + size_t(std::min(k, rows - 1));
                v[size_t(c)][size_t(k)] = rows > 0 && at < st.values.size() ? st.values[at] : 0.0f;
            }
        // These pointers lead into the vectors above, which must be neither resized nor destroyed
        // before SetGrid returns.
        std::vector<const float*> xr, zr, vr;
        for (auto& row : x)
            xr.push_back(row.data());
        for (auto& row : z)
            zr.push_back(row.data());
        for (auto& row : v)
            vr.push_back(row.data());
        const float startDistance = section.m_distanceOffset;
        // Limits the node locations to what a data set can take; the rest are not passed on.
        const int locations =
            std::min<int>(static_cast<int>(section.m_nodes.size()), COrvandelData3D::kMaxNodeLocations);
        // Distances along the line begin at the section's offset: an offset of 20 and a length of
        // 100 give 20 to 120.
        COrvandelData3D::SetGrid(
            columns, nodes, xr.data(), zr.data(), vr.data(), startDistance, static_cast<float>(sx),
            static_cast<float>(sy), static_cast<float>(startDistance + length), static_cast<float>(ex),
            static_cast<float>(ey), *target, locations, section.m_nodes.data(), modelCoordinates);
        target->UpdateRanges();
    }
}

// Finds the box around the loaded data sets and returns the number of soundings in the
// three-dimensional ones. With a target given, the box goes there and the model stays unchanged;
// with null, it becomes the model's extent.
int CVoxtraDoc::WriteSearchAreaFile(CGridGeometry* into)
{
    CGridModel& model = TheGridModel();
    CGridGeometry area;
    // Starts from the model's present extent, which therefore stands if no data set is loaded.
    area.xmin = model.xmin, area.xmax = model.xmax, area.ymin = model.ymin, area.ymax = model.ymax;
    area.zmin = model.zmin, area.zmax = model.zmax;
    const int count = std::clamp(g_dataSetTable.count, 0, CDataSetTable::kMaxDataSets);
    CTextWriter trace;
    // The text file is only a trace: if it cannot be opened, the area is computed all the same.
    const bool tracing = trace.Open(JoinPath(g_currentFolder, "SearchArea.txt"));
    int soundings = 0;
    if (count > 0) {
        COrvandelData3D& head = *g_dataSetTable.DataSet(0);
        // Data set 0 decides for all sets whether soundings are placed by their node locations or
        // by their line positions, so that the box is not built from two frames. A sounding
        // without a node location falls back to its line position.
        const bool gridGeoReference =
            head.geoReference && head.geoReference->kind == CGeoReference::CornersAndGrid;
        auto soundingXY = [&](const COrvandelData3D& d, int i, float& x, float& y) {
            if (gridGeoReference && size_t(i) < d.nodeLocations.size()) {
                x = static_cast<float>(d.nodeLocations[size_t(i)].m_x);
                y = static_cast<float>(d.nodeLocations[size_t(i)].m_y);
            } else {
                x = d.lines[size_t(i)].position;
                y = d.lines[size_t(i)].secondCoordinate;
            }
        };
        // The limits are seeded from data set 0, because the zeros would otherwise count as a
        // point and stretch the box to the origin.
        float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
        if (head.dimension == 3) {
            if (head.LineCount() > 0) {
                soundingXY(head, 0, xmin, ymin);
                xmax = xmin;
                ymax = ymin;
            }
        } else {
            xmin = head.startX;
            xmax = head.endX;
            ymin = head.startY;
            ymax = head.endY;
        }
        // The elevations come only from data sets whose ranges were computed: a range never
        // computed still holds its start values, minimum above maximum.
        float zmin = area.zmin, zmax = area.zmax;
        bool ranged = false;
        for (int d = 0; d < count; ++d) {
            COrvandelData3D& set = *g_dataSetTable.DataSet(d);
            if (tracing)
                trace.Printf("%d %d\n", set.dimension, set.LineCount());
            if (set.dimension == 3) {
                soundings += set.LineCount();
                for (int i = 0; i < set.LineCount(); ++i) {
                    float x = 0, y = 0;
                    soundingXY(set, i, x, y);
                    if (tracing)
                        trace.Printf("%d %f %f \n", i, x, y);
                    xmin = std::min(xmin, x);
                    xmax = std::max(xmax, x);
                    ymin = std::min(ymin, y);
                    ymax = std::max(ymax, y);
                }
            } else {
                if (tracing)
                    trace.Printf("%d %d %f %f : %f %f\n", d, soundings, set.startX, set.endX, set.startY,
                                 set.endY);
                // A profile may run in either direction, so both ends enter the minimum and the
                // maximum.
                xmin = std::min({xmin, set.startX, set.endX});
                xmax = std::max({xmax, set.startX, set.endX});
                ymin = std::min({ymin, set.startY, set.endY});
                ymax = std::max({ymax, set.startY, set.endY});
            }
            const bool grid = set.gridColumnCount > 0;
            const float low = grid ? set.gridElevationMinimum : set.nodeElevationMinimum;
            const float high = grid ? set.gridElevationMaximum : set.nodeElevationMaximum;
            // Written as a negation so that a NaN is skipped too, along with ranges whose minimum
            // lies above the maximum.
            if (!(low <= high))
                continue;
            // The first usable range replaces the model's old elevations, and later ones widen it:
            // ranges of -30 to 0 and -50 to -5 give -50 to 0.
            zmin = ranged ? std::min(zmin, low) : low;
            zmax = ranged ? std::max(zmax, high) : high;
            ranged = true;
        }
        area.xmin = xmin;
        area.xmax = xmax;
        area.ymin = ymin;
        area.ymax = ymax;
        area.zmin = zmin;
        area.zmax = zmax;
    }
    if (into != nullptr) {
        *into = area;
    } else {
        model.xmin = area.xmin, model.xmax = area.xmax, model.ymin = area.ymin, model.ymax = area.ymax;
        model.zmin = area.zmin, model.zmax = area.zmax;
    }
    if (tracing)
        trace.Close();
    UI().Message(Sprintf("X %f %f \nY %f %f ", area.xmin, area.xmax, area.ymin, area.ymax));
    return soundings;
}

// Brings units, georeference, axes and view mode in line with a model just read, and returns its
// cell count. Data set 0 must exist, which ReadModelFile has checked before reading.
int CVoxtraDoc::SetUpLoadedModel(int version, const std::string& path)
{
    CGridModel& model = TheGridModel();
    // The model's folder becomes the current one, which is also where WriteSearchAreaFile puts its
    // trace.
    g_currentFolder = GetFolderOfPath(path);
    if (version >= 1)
        ApplyUnitSettings();
    // The map's legend names what the loaded cells hold, from the stored settings.
    model.SavePropertySettings();
    if (model.geoReference) {
        COrvandelData3D& head = *g_dataSetTable.DataSet(0);
        if (!head.geoReference)
            head.geoReference = std::make_unique<CGeoReference>();
        // Data set 0 gets its own copy, and the conversions that follow work on that copy, not on
        // the model's georeference. The corners are turned into UTM first, which also yields the
        // zone, and are then tied to the model's extent.
        head.geoReference->CopyFrom(*model.geoReference);
        m_iUtmZone = head.geoReference->CornersToUtm(model.iUnit);
        head.geoReference->SetCornerModelPoints(model.xmin, model.xmax, model.ymin, model.ymax, model.iUnit);
    }
    const int total = model.NX * model.NY * model.NZ;
    if (model.hiddenCellCount > 0)
        UI().Message(Sprintf("Number of solid cells = %d\nNumber of vacuum cell = %d",
                             total - model.hiddenCellCount, model.hiddenCellCount));
    else
        UI().Message(Sprintf("Number of cells = %d", total));
    const CAxisSetting3D& axes = m_pMapDrawing->axisSetting;
    // Stored axes are kept if they are usable; a tick count of 0 on any of the three axes brings
    // back the defaults for the model's extent.
    if (axes.valid != 1 || axes.axis[0].tickCount == 0 || axes.axis[1].tickCount == 0 ||
        axes.depth.tickCount == 0)
        CMapDrawer(*m_pMapDrawing).SetDefaultAxisRanges(model);
    m_iMode2D = PlanSlice;
    if (!model.logs.empty())
        model.SetLogLocation();
    if (m_pScene)
        m_pScene->RebaseTables();
    return total;
}

// Edits the two axes of the current 2D mode. The dialog works on copies, so a cancel returns false
// with the map drawing untouched.
bool CVoxtraDoc::EditAxisSettings()
{
    CGridModel& model = TheGridModel();
    CAxisSetting pair;
    m_pMapDrawing->GetAxisSetting(m_iMode2D, pair);
    CDlgAxis dialog;
    // The plan's ranges are the starting point. An XZ section replaces the second with the
    // elevations; a YZ section replaces both, since its horizontal axis is y.
    float range[2][2] = {{model.xmin, model.xmax}, {model.ymin, model.ymax}};
    if (m_iMode2D == XZSection) {
        range[1][0] = model.zmin;
        range[1][1] = model.zmax;
    } else if (m_iMode2D == YZSection) {
        range[0][0] = model.ymin;
        range[0][1] = model.ymax;
        range[1][0] = model.zmin;
        range[1][1] = model.zmax;
    }
    for (size_t a = 0; a < 2; ++a) {
        CDlgAxis::Axis& axis = dialog.axis[a];
        const CAxisSetting::Axis& kept = pair.axis[a];
        axis.label = kept.label;
        axis.unit = kept.unit;
        axis.dataMinimum = range[a][0];
        axis.dataMaximum = range[a][1];
        axis.minimum = kept.minimum;
        axis.maximum = kept.maximum;
        axis.interval = kept.interval;
    }
    dialog.decimalPlaces = m_pMapDrawing->axisSetting.nDecimalPlaces == 1 ? 1 : 0;
    if (dialog.DoModal() != IDOK)
        return false;
    for (size_t a = 0; a < 2; ++a) {
        const CDlgAxis::Axis& axis = dialog.axis[a];
        CAxisSetting::Axis& kept = pair.axis[a];
        kept.label = axis.label;
        kept.unit = axis.unit;
        kept.minimum = axis.minimum;
        kept.maximum = axis.maximum;
        kept.interval = axis.interval;
        // The tick count is not entered by the user but derived by the dialog from the accepted
        // values, so it must be fetched along with them.
        kept.tickCount = dialog.TickCount(static_cast<int>(a));
    }
    pair.nDecimalPlaces = dialog.decimalPlaces;
    m_pMapDrawing->SetAxisSetting(m_iMode2D, pair);
    // Marks the axes as set, so that SetUpLoadedModel does not replace them with defaults as long
    // as the tick counts are not 0.
    m_pMapDrawing->axisSetting.valid = 1;
    // The 3D pictures are sized from the axis settings.
    if (m_pScene)
        m_pScene->ClearImageCache();
    return true;
}

bool CVoxtraDoc::LocateStrovikProgram()
{
    // Linux programs carry no ".exe": any file is offered, and only one this user can run is
    // taken.
    FileDialogRequest request;
    // The framework's own caption of an open-file dialog.
    request.title = "Open";
    request.initialName = "Strovik.exe";
    request.initialFolder = StrovikInstallFolder();
    request.filter = "Programs (*)|*";
    std::optional<std::string> chosen;
    // Repeats the dialog until a startable program is chosen or the user cancels. The stored path
    // changes only after the loop, so a cancel keeps the old one.
    for (;;) {
        chosen = UI().FileOpen(request);
        if (!chosen)
            return false;
        if (IsStartableProgram(*chosen))
            break;
        UI().Message(*chosen + " is not a program that can be started.");
    }
    m_strStrovikPath = *chosen;
    WriteProfileString("general", "StrovikString", m_strStrovikPath);
    return true;
}

bool CVoxtraDoc::EditInvestigationInformation()
{
    CGridModel& model = TheGridModel();
    // Made on demand, since a model may have no metadata yet. It stays with the model even if the
    // dialog is then cancelled.
    if (!model.metadata)
        model.metadata = std::make_unique<CSiteAndDataInformation>();
    CInvestigationInformation& info = model.metadata->m_investigation;
    CDlgInvestigationInformation dialog;
    dialog.Preset(info);
    if (dialog.DoModal() != IDOK)
        return false;
    dialog.StoreInto(info);
    // The accepted entries are also kept as defaults, beyond the model they were entered for.
    info.SaveDefaults();
    return true;
}

// Edits the survey details together with the model's property name and unit, which is why the
// model's settings are saved as well. Returns true only if the dialog was accepted.
bool CVoxtraDoc::EditAcquisitionInformation()
{
    CGridModel& model = TheGridModel();
    if (!model.metadata)
        model.metadata = std::make_unique<CSiteAndDataInformation>();
    CSurveyInformation& survey = model.metadata->m_survey;
    CDlgAcquisitionAndAnalysis dialog;
    dialog.Preset(survey, model.propertyName, model.propertyUnit, g_language);
    if (dialog.DoModal() != IDOK)
        return false;
    dialog.StoreInto(survey, model.propertyName, model.propertyUnit);
    survey.m_acquisition.SaveDefaults();
    survey.m_analysis.SaveDefaults();
    model.SaveSettings();
    return true;
}

void CVoxtraDoc::OnInvestigationInformation()
{
    EditInvestigationInformation();
}

void CVoxtraDoc::OnDataAcquisitionInformation()
{
    // The dialog can change the property name and unit, so the views are refreshed after an
    // accepted edit but not after a cancel.
    if (EditAcquisitionInformation())
        UpdateAllViews();
}
