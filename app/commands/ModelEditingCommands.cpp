/*
 * Smooths and corrects the built grid in place, derives the average-value and layer-boundary maps
 * from it, and samples it at the points of a text file. The cell routines take the model and a
 * threshold as arguments and return false before touching a cell when the dimensions do not suit
 * the storage; their menu handlers pass in TheGridModel() and the display's null value, and
 * repaint only on success. The averaging and the boundary pick share one set of bedrock parameters
 * held by the document, so a value entered for one run is the next run's starting point. Both
 * switch the 2D mode after computing, so that the repaint shows the new map.
 */
#include "app/commands/ModelEditingCommands.h"

#include "app/CommandFileDialog.h"
#include "app/TheGridModel.h"
#include "app/ViewDisplayState.h"
#include "app/VoxtraDoc.h"
#include "app/commands/ModelFileCommands.h"
#include "app/dialogs/DlgEquiVelocityDepth.h"
#include "app/dialogs/DlgFloatInput.h"
#include "app/dialogs/OptionalPointList.h"
#include "foundation/helpers/Globals.h"
#include "foundation/helpers/Median.h"
#include "foundation/helpers/Settings.h"
#include "foundation/helpers/StringHelpers.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/logs/Log.h"
#include "model/traveltime/NearestPointIndex.h"
#include "platform/AtomicFile.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "platform/UserInteraction.h"
#include "platform/WriteTarget.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// Holds the installed switch in a function-local static, so it exists from the first call whatever
// the order of static initialisation. It starts empty, and calling an empty std::function throws,
// so users test it first.
std::function<void(int)>& SceneModeSwitch()
{
    static std::function<void(int)> setMode;
    return setMode;
}

// The signs are tested before the storage is asked about. A dimension of zero passes the sign
// test; the loops of the callers then have nothing to visit.
bool Fits(const CGridModel& model)
{
    return model.NX >= 0 && model.NY >= 0 && model.NZ >= 0 && model.CellsFit();
}

// The shared walk of both filters: `combine` gets the cell itself in values[0], then its usable
// plan neighbours, n values in all. The loops stop one short of each edge so that all four
// neighbours exist; with NX or NY below 3 nothing is visited. Levels never mix.
template <typename Combine> bool SmoothInPlace(CGridModel& model, float threshold, Combine combine)
{
    if (!Fits(model))
        return false;
    for (int k = 0; k < model.NZ; ++k)
        for (int i = 1; i < model.NX - 1; ++i)
            for (int j = 1; j < model.NY - 1; ++j) {
                float& cell = model.Value(i, j, k);
                // Written as a negated "greater than" so that a NaN is skipped along with the
                // empty cells. The neighbour test below drops NaN in the same way.
                if (!(cell > threshold))
                    continue;
                float values[5] = {cell};
                // The cell has already passed the threshold, so n runs from 1 to 5: the array
                // cannot overflow and a mean never divides by zero.
                int n = 1;
                for (const float neighbour : {model.Value(i - 1, j, k), model.Value(i + 1, j, k),
                                              model.Value(i, j - 1, k), model.Value(i, j + 1, k)})
                    if (neighbour > threshold)
                        values[n++] = neighbour;
                cell = combine(values, n);
            }
    return true;
}

// Leaves the 3D redraw flag and the image cache alone; a handler that needs them renewed does so
// before calling this, as the boundary pick does.
void Repaint(CommandContext& context)
{
    context.doc.UpdateAllViews();
}

// Loads the stored parameters on first use and afterwards returns the document's own object.
// Changes through the reference therefore stay in the document at once, while
// SaveBedrockParameters is a separate step.
CBedrockParameters& Bedrock(CVoxtraDoc& doc)
{
    if (!doc.m_pBedrock)
        doc.m_pBedrock = std::make_unique<CBedrockParameters>(LoadBedrockParameters());
    return *doc.m_pBedrock;
}

} // namespace

bool MedianFilterCells(CGridModel& model, float threshold)
{
    // With 4 in the cell, neighbours 2, 6 and 8 and one empty neighbour, the four values 2, 4, 6,
    // 8 give 6, the upper of the middle two.
    return SmoothInPlace(model, threshold, [](const float* values, int n) { return MedianValue(values, n); });
}

bool MovingAverageCells(CGridModel& model, float threshold)
{
    // The same cell of 4 with neighbours 2, 6, 8 and one empty becomes 20 / 4 = 5: the empty
    // neighbour counts neither in the sum nor in the divisor.
    return SmoothInPlace(model, threshold, [](const float* values, int n) {
        float sum = 0.0f;
        for (int m = 0; m < n; ++m)
            sum += values[m];
        return sum / static_cast<float>(n);
    });
}

// Because k runs downward and each step compares with the cell just updated, a column ends up
// holding its running maximum: 300, 250, 400, 350 becomes 300, 300, 400, 400. No threshold
// applies, so a low filler value beneath a real one is overwritten too.
bool IncreaseCellsWithDepth(CGridModel& model)
{
    if (!Fits(model))
        return false;
    for (int i = 0; i < model.NX; ++i)
        for (int j = 0; j < model.NY; ++j)
            for (int k = 0; k + 1 < model.NZ; ++k)
                model.Value(i, j, k + 1) = std::max(model.Value(i, j, k + 1), model.Value(i, j, k));
    return true;
}

bool ModifyCellsToAvs30(CGridModel& model, float threshold)
{
    if (!Fits(model))
        return false;
    for (int k = 0; k < model.NZ; ++k) {
        // Depth of the cell's centre: with DZ = 5, level 10 lies at 10.5 * 5 = 52.5.
        const float depth = (static_cast<float>(k) + 0.5f) * model.DZ;
        const bool inBand = depth >= 50.0f && depth <= 75.0f;
        // At 52.5 this gives 2.5 / 25 * 200 + 200 = 220, so a cell of 180 rises to 220. Outside
        // the band the line means nothing (-200 at depth 0), which is why inBand guards its use.
        const float floor = (depth - 50.0f) / 25.0f * 200.0f + 200.0f;
        for (int i = 0; i < model.NX; ++i)
            for (int j = 0; j < model.NY; ++j) {
                float& v = model.Value(i, j, k);
                // Empty and air cells stay as they are: only a value is raised.
                if (inBand && v > threshold && v > model.airValue)
                    v = std::max(v, floor);
                v = std::min(v, 400.0f);
            }
    }
    return true;
}

int ExtractDataAtPoints(const CGridModel& model, const std::string& inputPath, const std::string& outputPath)
{
    CLineReader input;
    FileReadResult why{};
    // Read as a stream, line by line: the bound only keeps a runaway file out.
    if (!input.Open(inputPath, TextDecoding::Cp932, size_t(1) << 30, &why)) {
        TellFileCannotBeRead(inputPath, why);
        return -1;
    }
    // Opened only once the input could be read, so an unreadable input leaves the output path
    // untouched.
    CTextWriter output;
    if (!output.Open(outputPath))
        return kExtractOutputFailed;
    int count = 0;
    std::string line;
    std::vector<std::string> fields;
    while (input.ReadLine(line)) {
        if (line.size() > 1023)
            continue;
        // Turns blanks into commas so that space-separated and comma-separated lines go through
        // the same splitter.
        WhitespaceToComma(line);
        if (SplitCommaFields(line, fields) < 3)
            continue;
        float x = 0.0f, y = 0.0f, z = 0.0f;
        if (Sscanf(fields[0], "%f", &x) != 1 || Sscanf(fields[1], "%f", &y) != 1 ||
            Sscanf(fields[2], "%f", &z) != 1)
            continue;
        const float v = model.GetValueAtPoint(x, y, z);
        // The comparison is strict, so a result of exactly -100000000, the usual default for empty
        // cells, writes no line; neither does a NaN.
        if (!(v > -1.0e8f))
            continue;
        if (fields.size() >= 4)
            output.Printf("%f %f %f %f %s\n", x, y, z, v, fields[3].c_str());
        else
            output.Printf("%f %f %f %f\n", x, y, z, v);
        ++count;
    }
    // The count is returned only after Close succeeds, so lines that failed to reach the file are
    // not reported as saved.
    if (!output.Close())
        return kExtractOutputFailed;
    return count;
}

void SetSceneModeSwitch(std::function<void(int mode)> setMode)
{
    SceneModeSwitch() = std::move(setMode);
}

void OnMedianFilter(CommandContext& context)
{
    if (MedianFilterCells(TheGridModel(), context.display.m_fNullValue))
        Repaint(context);
}

void OnMovingAverage(CommandContext& context)
{
    if (MovingAverageCells(TheGridModel(), context.display.m_fNullValue))
        Repaint(context);
}

void OnIncreasingWithDepth(CommandContext& context)
{
    if (IncreaseCellsWithDepth(TheGridModel()))
        Repaint(context);
}

void OnModifyToAvs30(CommandContext& context)
{
    if (ModifyCellsToAvs30(TheGridModel(), context.display.m_fNullValue))
        Repaint(context);
}

// The dialog starts from the depth last used, and its value is copied back only after OK, so
// Cancel leaves both the depth and the map mode as they were.
void OnCalculateAverageValue(CommandContext& context)
{
    CGridModel* model = &TheGridModel();
    CBedrockParameters& bedrock = Bedrock(context.doc);
    CDlgFloatInput dialog;
    dialog.value = bedrock.DepthToBeAveraged;
    dialog.prompt = "Enter depth to be averaged.";
    if (context.doc.m_pMapDrawing)
        dialog.unit = context.doc.m_pMapDrawing->axisSetting.depth.unit;
    // No depth, no mean.
    dialog.exclusiveMinimum = 0.0f;
    if (dialog.DoModal() != IDOK)
        return;
    bedrock.DepthToBeAveraged = dialog.value;
    model->CalculateAverageVelocity(bedrock.DepthToBeAveraged);
    context.doc.m_iMode2D = AverageValueMap;
    Repaint(context);
}

// Runs in a fixed order: fill the dialog from the stored parameters, copy its answers back, pick
// the boundary in every column, store the settings, then switch the displays. Cancel returns
// before any column is picked.
void OnGetLayerBoundary(CommandContext& context)
{
    CGridModel* model = &TheGridModel();
    CVoxtraDoc& doc = context.doc;
    CBedrockParameters& bedrock = Bedrock(doc);
    // Keeps the maximum from falling below the velocity itself: 600 with a stored maximum of 500
    // makes the maximum 600. The same rule is applied again after the dialog, where either number
    // may have been changed.
    bedrock.fBedrockVelocityMax = std::max(bedrock.fBedrockVelocityMax, bedrock.fBedrockVelocity);

    CDlgEquiVelocityDepth dialog;
    dialog.valuePrompt = "Data value to pick =";
    dialog.depthPrompt = "Minimum depth to pick =";
    dialog.value = bedrock.fBedrockVelocity;
    dialog.coefficient = bedrock.fBedrockVelocitySlope;
    dialog.maximum = bedrock.fBedrockVelocityMax;
    dialog.minimumDepth = bedrock.fMinimumDepth;
    if (doc.m_pMapDrawing) {
        dialog.unitValue = doc.m_pMapDrawing->PropertyUnit;
        dialog.unitDepth = doc.m_pMapDrawing->Unit;
    }
    dialog.unitCoefficient = model->lengthUnit;
    dialog.unitMaximum = model->propertyUnit;
    dialog.showElevation = model->bShowElevationForBedrock;
    int samples = 0;
    for (const auto& log : model->logs)
        if (log)
            samples += log->SampleCount();
    dialog.nValueAvailable = samples > 0 ? 1 : 0;
    if (!model->soilNames.empty()) {
        dialog.soilNamesAvailable = 1;
        dialog.soilNames = &model->soilNames;
        // A stored soil name that is no longer in the list selects the first entry.
        const auto found =
            std::find(model->soilNames.begin(), model->soilNames.end(), model->sBedrockSoilName);
        dialog.soilNameIndex =
            found == model->soilNames.end() ? 0 : static_cast<int32_t>(found - model->soilNames.begin());
    }
    if (!doc.m_pBedrockExtra)
        doc.m_pBedrockExtra = std::make_unique<COptionalPointList>();
    // The dialog's import fills the document's list, which keeps it also after Cancel.
    dialog.optionalData = doc.m_pBedrockExtra.get();
    dialog.useOptionalData = 0;
    dialog.nValue = 0.0f;
    if (dialog.DoModal() != IDOK)
        return;

    bedrock.fBedrockVelocity = dialog.value;
    bedrock.fBedrockVelocitySlope = dialog.coefficient;
    bedrock.fBedrockVelocityMax = std::max(dialog.maximum, bedrock.fBedrockVelocity);
    bedrock.fMinimumDepth = dialog.minimumDepth;
    model->bShowElevationForBedrock = dialog.showElevation;

    // Taken after the dialog, since an import there may have changed the list. The point mode
    // needs both the user's choice and at least one point; otherwise the pick runs with mode 0.
    const std::vector<CSurveyPoint> points = doc.m_pBedrockExtra->Points();
    const int pickMode = dialog.useOptionalData != 0 && !points.empty() ? 1 : 0;
    // One index over the points for every column; a point without a place (not a number) is
    // left to the scan, which the index would not match.
    std::vector<float> xs, ys;
    // One coordinate that is infinite or NaN clears this for the whole set; the index is then
    // built empty and a null pointer is passed in its place.
    bool placed = true;
    for (const CSurveyPoint& p : points) {
        xs.push_back(p.x);
        ys.push_back(p.y);
        placed = placed && std::isfinite(p.x) && std::isfinite(p.y);
    }
    const CNearestPointIndex index(pickMode == 1 && placed ? xs : std::vector<float>{},
                                   pickMode == 1 && placed ? ys : std::vector<float>{});
    // The trace is optional: if the file cannot be opened, the columns are picked without it.
    CTextWriter trace(JoinPath(g_currentFolder, "GetEquiVelocityDepth.txt"));
    for (int i = 0; i < model->NX; ++i)
        for (int j = 0; j < model->NY; ++j)
            model->PickBoundaryInColumn(bedrock.fBedrockVelocity, i, j, bedrock.fBedrockVelocitySlope,
                                        bedrock.fBedrockVelocityMax, bedrock.fMinimumDepth,
                                        trace.IsOpen() ? &trace : nullptr, pickMode, points.data(),
                                        static_cast<int>(points.size()), index.Empty() ? nullptr : &index);
    trace.Close();

    // The list must be non-empty before the clamp, whose upper bound would otherwise be -1. With
    // three names an index of 5 becomes 2. The name is stored rather than its position, so the
    // choice can be found again in a list of another order.
    if (!model->soilNames.empty()) {
        const size_t index = static_cast<size_t>(
            std::clamp<int32_t>(dialog.soilNameIndex, 0, static_cast<int32_t>(model->soilNames.size()) - 1));
        model->sBedrockSoilName = model->soilNames[index];
        WriteProfileString("General", "sBedrockSoilName", model->sBedrockSoilName);
    }
    SaveBedrockParameters(bedrock);
    WriteProfileInt("General", "bShowElevationForBedrock", model->bShowElevationForBedrock);
    doc.m_iMode2D = LayerBoundaryMap;
    if (!model->logs.empty())
        model->BedrockVelocityAtBoreholes(bedrock.fBedrockVelocity, bedrock.fBedrockVelocitySlope,
                                          bedrock.fBedrockVelocityMax, bedrock.fMinimumDepth);
    // Called only while the 3D display is on and a switch is installed.
    if (context.display.m_b3D && SceneModeSwitch())
        SceneModeSwitch()(4);
    context.display.m_bRedraw3D = 1;
    if (doc.m_pScene)
        doc.m_pScene->ClearImageCache();
    Repaint(context);
}

// The result goes beside the input under a derived name: points.txt gives points_data.txt.
void OnExtractDataAtFile(CommandContext&)
{
    const CGridModel* model = &TheGridModel();
    // The file is read, so the dialog is an open one: no question about replacing what is picked.
    const std::optional<std::string> input =
        UI().FileOpen(CommandFileDialog(ID_EXTRACT_DATA_AT_FILE, "Text X Y elevation file (*.*)|*.*", "*.*"));
    if (!input)
        return;
    const std::string output = InsertSuffixBeforeExtension(*input, "_data");
    CWriteProblemNote why;
    const int count = ExtractDataAtPoints(*model, *input, output);
    // A result of -1 gets no message here, because ExtractDataAtPoints has already told the
    // reason.
    if (count >= 0)
        UI().Message(Sprintf("%d data were saved in %s", count, output.c_str()));
    else if (count == kExtractOutputFailed)
        UI().Message(Sprintf("Unable to save %s", why.PathAndReason(output).c_str()));
}

// The wrapped predicates fetch the model each time they are asked, not when the table is built, so
// they follow its current size. The table is static because the returned span only refers to it.
std::span<const CommandEntry> ModelEditingCommands()
{
    auto rule = [](bool (*predicate)(const CGridModel*)) {
        return [predicate](const CommandContext&) { return predicate(&TheGridModel()); };
    };
    static const CommandEntry entries[] = {
        {ID_MEDIAN_FILTER, OnMedianFilter, rule(OnUpdateGridCommands)},
        {ID_MOVING_AVERAGE, OnMovingAverage, rule(OnUpdateGridCommands)},
        {ID_EXTRACT_DATA_AT_FILE, OnExtractDataAtFile, rule(OnUpdateModelCells)},
        {ID_INCREASING_WITH_DEPTH, OnIncreasingWithDepth, rule(OnUpdateModelCells)},
        {ID_CALCULATE_AVERAGE_VALUE, OnCalculateAverageValue, rule(OnUpdateModelCells)},
        {ID_GET_LAYER_BOUNDARY, OnGetLayerBoundary, rule(OnUpdateGridCommands)},
        {ID_MODIFY_TO_AVS, OnModifyToAvs30, {}},
    };
    return entries;
}
