// The grid model of the run: the data-set table's, which the view makes as it is built, so that
// the document, the view and every command reach the same one.
#pragma once

#include "model/DataSetTable.h"

class CGridModel;

inline CGridModel& TheGridModel()
{
    return *g_dataSetTable.pGridModel;
}
