#include "model/DataSetTable.h"

CDataSetTable g_dataSetTable;
