#include "wxui/DialogViews.h"

#include <map>

namespace
{
// A function-local table: views register from static initialisers of other files.
std::map<int, DialogView>& Views()
{
    static std::map<int, DialogView> views;
    return views;
}
} // namespace

bool RegisterDialogView(int templateId, DialogView view)
{
    Views()[templateId] = std::move(view);
    return true;
}

DialogView FindDialogView(int templateId)
{
    auto it = Views().find(templateId);
    return it == Views().end() ? DialogView{} : it->second;
}
