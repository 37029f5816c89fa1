#include "DialogViews.h"

#include <map>

namespace
{

// Built on first use: views register themselves during static initialisation.
std::map<int, BrannockDialogView>& Views()
{
    static std::map<int, BrannockDialogView> views;
    return views;
}

} // namespace

bool RegisterBrannockDialogView(int templateId, BrannockDialogView view)
{
    Views()[templateId] = std::move(view);
    return true;
}

BrannockDialogView FindBrannockDialogView(int templateId)
{
    auto it = Views().find(templateId);
    return it == Views().end() ? BrannockDialogView() : it->second;
}
