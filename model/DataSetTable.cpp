/*
 * Keeps section data sets in a fixed array of owning pointers, whose empty slots are filled on
 * first access, and creates the one grid model on demand. The georeference lookups use the same
 * access, so even a coordinate conversion makes data set 0 if it is absent.
 */
#include "model/DataSetTable.h"

#include "geo/georef/GeoReference.h"
#include "model/GridModel.h"
#include "model/section/OrvandelData3D.h"

CDataSetTable g_dataSetTable;

CDataSetTable::CDataSetTable() = default;

CDataSetTable::~CDataSetTable() = default;

COrvandelData3D* CDataSetTable::DataSet(int index)
{
    if (index < 0 || index >= kMaxDataSets)
        return nullptr;
    std::unique_ptr<COrvandelData3D>& entry = m_dataSets[static_cast<size_t>(index)];
    if (!entry)
        entry = std::make_unique<COrvandelData3D>();
    return entry.get();
}

void CDataSetTable::Put(int index, std::unique_ptr<COrvandelData3D> set)
{
    // An index outside the table or a null set leaves the slot as it was; a set refused for its
    // index is destroyed on return.
    if (index >= 0 && index < kMaxDataSets && set)
        m_dataSets[static_cast<size_t>(index)] = std::move(set);
}

CGridModel& CDataSetTable::EnsureGridModel()
{
    if (!pGridModel) {
        DataSet(0);
        pGridModel = new CGridModel;
    }
    return *pGridModel;
}

CGeoReference* CDataSetTable::FirstGeoReference()
{
    COrvandelData3D* first = DataSet(0);
    return first ? first->geoReference.get() : nullptr;
}

int CDataSetTable::LocalXYToLatLong(double x, double y, int unitFlag, double& latitude, double& longitude)
{
    const CGeoReference* geo = FirstGeoReference();
    return geo ? geo->LocalXYToLatLong(x, y, unitFlag, latitude, longitude) : 0;
}
