// Helpers of the model tests: a working folder of its own (trace and comparison files are
// written there) and resetting the process-wide records.
#pragma once

#include "geo/georef/GeoReference.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/section/OrvandelData3D.h"
#include "model/traveltime/TraveltimeData.h"

#include <filesystem>
#include <new>
#include <string>
#include <unistd.h>

// Runs the scope in a fresh temporary working folder.
class CWorkingFolder
{
public:
    CWorkingFolder()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quellion-wd-XXXXXX").string();
        m_path = mkdtemp(tmpl.data());
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_path);
    }
    ~CWorkingFolder()
    {
        std::filesystem::current_path(m_previous);
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string File(const std::string& name) const
    {
        return (std::filesystem::path(m_path) / name).string();
    }

private:
    std::string m_path;
    std::filesystem::path m_previous;
};

// The traveltime record and every data set emptied, the table's count 0.
inline void ResetModelRecords()
{
    g_traveltimeData = CTraveltimeData();
    for (int n = 0; n < CDataSetTable::kMaxDataSets; ++n)
        if (COrvandelData3D* set = g_dataSetTable.DataSet(n)) {
            set->Allocate(0, 0, 0); // empties every content table
            set->FreeArrays();
            set->nodeLocations.clear();
            set->siteLabels.clear();
            set->labelsAllocated = 0;
            set->dimension = 2;
            set->dataType = 0;
            set->doubleGridFlag = 0;
            set->geoReference.reset();
            set->columnPlanX.clear();
            set->columnPlanY.clear();
            set->columnXYComputed = 0;
            set->startDistance = set->endDistance = 0.0f;
            set->startX = set->startY = set->endX = set->endY = 0.0f;
        }
    g_dataSetTable.count = 0;
}

// Besides the records, the grid model becomes a new one where it stands: views and documents that
// live through the whole program keep reaching it. Tests that put a model of their own in the table
// put the previous one back.
inline void ResetModelState()
{
    ResetModelRecords();
    if (CGridModel* model = g_dataSetTable.pGridModel) {
        model->~CGridModel();
        new (model) CGridModel();
    }
}

// Empties the traveltime record and the data-set table's count for one test.
class CFreshRecords
{
public:
    CFreshRecords() { ResetModelRecords(); }
    ~CFreshRecords() { ResetModelRecords(); }
};
