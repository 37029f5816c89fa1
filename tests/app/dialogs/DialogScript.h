// Runs a dialog record through the scripted user interaction: each step edits the record's
// controls (its `edits`), may press its own buttons, and ends with OK or Cancel.
#pragma once

#include "support/ScriptedUserInteraction.h"

#include <functional>
#include <vector>

template <typename D> CScriptedUserInteraction::DialogScript Step(std::function<void(D&)> edit, int result)
{
    return [edit, result](CDialogRecord& r) {
        edit(static_cast<D&>(r));
        return result;
    };
}

inline int RunScripted(CDialogRecord& dialog, CScriptedUserInteraction& ui,
                       std::vector<CScriptedUserInteraction::DialogScript> steps)
{
    for (auto& step : steps)
        ui.AnswerDialogNext(step);
    return dialog.DoModal();
}
