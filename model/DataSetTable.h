// The process-wide table through which every part reaches the grid model and the section data
// sets: the number of data sets in use, the one grid model and up to kMaxDataSets section data
// sets. A command that loads a data set takes NextDataSet() (none when the table is full), fills
// it and then raises the count.
//
// A data set is made when first asked for and holds nothing until it is allocated, so the
// table costs next to nothing until data sets are loaded.
#pragma once

#include <array>
#include <memory>

class CGeoReference;
class CGridModel;
class COrvandelData3D;

class CDataSetTable
{
public:
    static constexpr int kMaxDataSets = 100;

    CDataSetTable();
    ~CDataSetTable();
    CDataSetTable(const CDataSetTable&) = delete;
    CDataSetTable& operator=(const CDataSetTable&) = delete;

    bool CanAppend() const { return count >= 0 && count < kMaxDataSets; }
    // Data set 0..kMaxDataSets-1, made unallocated when first asked for; null outside.
    COrvandelData3D* DataSet(int index);
    // The data set at index count, or null when the table is full.
    COrvandelData3D* NextDataSet() { return CanAppend() ? DataSet(count) : nullptr; }
    // `set` becomes data set `index` (0..kMaxDataSets-1), the one there before destroyed: a load
    // that replaces the table reads into sets of its own and puts them in only once one was read.
    void Put(int index, std::unique_ptr<COrvandelData3D> set);
    // The grid model, made on the first call after data set 0: a data set seeds the profile's
    // length unit, which the model reads as it is made, so on a fresh profile both say "m".
    CGridModel& EnsureGridModel();
    // Data set 0's georeference, which places the model on the map; null without one.
    CGeoReference* FirstGeoReference();
    // Model x/y to latitude and longitude through that georeference
    // (CGeoReference::LocalXYToLatLong); 0, the outputs untouched, without one.
    int LocalXYToLatLong(double x, double y, int unitFlag, double& latitude, double& longitude);

    int count = 0;
    // Created by the view and never destroyed: it lives until the process ends (its metadata
    // block writes settings when destroyed, which must not run during static destruction).
    CGridModel* pGridModel = nullptr;

private:
    std::array<std::unique_ptr<COrvandelData3D>, kMaxDataSets> m_dataSets;
};

extern CDataSetTable g_dataSetTable;
