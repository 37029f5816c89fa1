// The process-wide table through which every part reaches the grid model and the section data
// sets: the number of data sets in use and the one grid model. The table holds at most
// kMaxDataSets data sets; a command that appends one checks CanAppend first.
#pragma once

class CGridModel;

class CDataSetTable
{
public:
    static constexpr int kMaxDataSets = 100;

    bool CanAppend() const { return count >= 0 && count < kMaxDataSets; }

    int count = 0;
    // Created by the view and never destroyed: it lives until the process ends (its metadata
    // block writes settings when destroyed, which must not run during static destruction).
    CGridModel* pGridModel = nullptr;
};

extern CDataSetTable g_dataSetTable;
