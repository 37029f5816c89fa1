/*
 * Brings borehole logs into the grid model. A menu command asks what to do with the logs already
 * there, lets the user pick files and passes them to ImportLogFiles, which completes each log's
 * position and elevation before the model takes it. ImportLogDataFile is the other way in, for a
 * single binary file. Both ways then rebuild the soil names and switch the borehole marks on.
 */
#include "app/commands/BoreholeLogCommands.h"

#include "app/CommandFileDialog.h"
#include "app/VoxtraDoc.h"
#include "foundation/helpers/StringHelpers.h"
#include "geo/georef/GeoReference.h"
#include "interchange/borehole/BoringXmlImport.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/logs/Log.h"
#include "model/logs/LogDataFile.h"
#include "model/section/OrvandelData3D.h"
#include "platform/Format.h"
#include "platform/UserInteraction.h"

#include <filesystem>
#include <memory>

namespace
{

// The grid needs at least one cell in x and y, since an elevation may be looked up by cell; 2D
// modes 1 and 2 rule the import out.
bool UpdateImportLog(const CommandContext& context)
{
    const CGridModel* m = g_dataSetTable.pGridModel;
    const int mode = context.doc.m_iMode2D;
    return m != nullptr && m->NX >= 1 && m->NY >= 1 && mode != 1 && mode != 2;
}

void ImportLogs(CommandContext& context, bool xml)
{
    CGridModel* model = g_dataSetTable.pGridModel;
    if (model == nullptr)
        return;
    // The question is asked only when the model holds logs. Yes leaves them in place, and the new
    // ones go behind them.
    if (!model->logs.empty() &&
        !UI().AskYesNo(
            Sprintf("There are %d borings in current file.\n\nDo you want to append to current data "
                    "(Yes) or clear current data (No) ?",
                    static_cast<int>(model->logs.size()))))
        model->logs.clear();
    const std::vector<std::string> paths =
        xml ? UI().FileOpenMultiple(
                  CommandFileDialog(ID_IMPORT_LOG_XML, "Boring/log files(*.xml)|*.xml", "*.xml"))
            : UI().FileOpenMultiple(
                  CommandFileDialog(ID_IMPORT_LOG_TEXT, "Boring/log files(*.*)|*.*", "*.*"));
    if (paths.empty())
        return;
    ImportLogFiles(context.doc, paths, xml);
}

const CommandEntry kCommands[] = {
    {ID_IMPORT_LOG_TEXT, [](CommandContext& c) { ImportLogs(c, false); }, UpdateImportLog},
    {ID_IMPORT_LOG_XML, [](CommandContext& c) { ImportLogs(c, true); }, UpdateImportLog},
};

} // namespace

int ImportLogFiles(CVoxtraDoc& doc, const std::vector<std::string>& paths, bool xml)
{
    // The grid model must exist here, as it is dereferenced without a test; ImportLogs checks it
    // before calling.
    CGridModel& m = *g_dataSetTable.pGridModel;
    COrvandelData3D* set0 = g_dataSetTable.DataSet(0);
    CGeoReference* g = set0 != nullptr ? set0->geoReference.get() : nullptr;
    int added = 0;
    for (const std::string& path : paths) {
        // Tested before each file: with kMaxLogs - 1 logs held one more is read, and at kMaxLogs
        // the remaining paths are not opened.
        if (static_cast<int>(m.logs.size()) >= CGridModel::kMaxLogs)
            break;
        auto log = std::make_unique<CLog>();
        const bool read = xml ? ImportLogXml(*log, path) : log->ImportText(path);
        if (!read)
            continue;
        // This has to come before the elevation step, which finds the cell from m_x and m_y.
        // Coordinates given in the file win over its latitude and longitude.
        if (log->m_latLonGiven && !log->m_xyGiven && g != nullptr)
            g->LatLonToModelXY(log->m_latitude, log->m_longitude, m.iUnit, log->m_x, log->m_y);
        if (log->m_elevation == -1.0e8) {
            // The 0.001 keeps a log on a cell boundary in the right cell when the division comes
            // out just low. With xmin 100 and DX 10, x = 130 gives 3.001 and so cell 3, even if
            // the quotient was 2.9999999.
            const int i = static_cast<int>((log->m_x - m.xmin) / m.DX + 0.001);
            const int j = static_cast<int>((log->m_y - m.ymin) / m.DY + 0.001);
            const bool inside = i >= 0 && i < m.NX && j >= 0 && j < m.NY && m.MapFits(m.surfaceMap);
            log->m_elevation = inside ? m.surfaceMap(i, j) : 0.0;
        }
        // The log is named after its file, whatever the reader put there: B-12.xml becomes B-12.
        log->m_name = RemoveExtension(std::filesystem::path(path).filename().string());
        m.logs.push_back(std::move(log));
        ++added;
    }
    // The section data sets leave the table for logs that were read, not for files that were not
    // (each of which has said why).
    if (added > 0)
        g_dataSetTable.count = 0;
    UI().Message(Sprintf(xml ? "%d XML files were imported" : "%d files were imported", added));
    // Tests the model's logs and not `added`, so logs kept from before are processed again even
    // when no new file could be read.
    if (!m.logs.empty()) {
        m.CreateSoilNameArray(1);
        m.SetLogLocation();
        if (doc.m_pMapDrawing)
            doc.m_pMapDrawing->ShowBorehole = 1;
        doc.UpdateAllViews();
    }
    return added;
}

int ImportLogDataFile(CVoxtraDoc& doc, const std::string& path)
{
    CGridModel* model = g_dataSetTable.pGridModel;
    if (model == nullptr)
        return 0;
    // The path comes from another program: a file that cannot be read has said why.
    const int n = ReadLogDataFile(*model, path);
    // With nothing read, the soil names and the borehole marks stay as they were.
    if (n <= 0)
        return 0;
    model->CreateSoilNameArray(0);
    UI().Message(Sprintf("Number of borehole data = %d", n));
    if (doc.m_pMapDrawing)
        doc.m_pMapDrawing->ShowBorehole = 1;
    return n;
}

std::span<const CommandEntry> BoreholeLogCommands()
{
    return kCommands;
}
