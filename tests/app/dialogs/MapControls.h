// The controls of a dialog as plain maps by control id: what a view shows, for tests of the data
// exchange without a display.
#pragma once

#include "app/dialogs/DataExchange.h"

#include <map>
#include <string>

class MapControls : public IDialogControls
{
public:
    std::string GetText(int id) const override { return texts.count(id) ? texts.at(id) : std::string(); }
    void SetText(int id, const std::string& text) override { texts[id] = text; }
    int GetIndex(int id) const override { return indexes.count(id) ? indexes.at(id) : -1; }
    void SetIndex(int id, int index) override { indexes[id] = index; }
    std::map<int, std::string> texts;
    std::map<int, int> indexes;
};
