/*
 * Keeps the table from dialog template ids to the functions that show them, and gives such views a
 * shared OK step.
 */
#include "wxui/DialogViews.h"

#include <wx/dialog.h>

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
    // Looks up with find, as operator[] would add an empty entry for an unknown id.
    auto it = Views().find(templateId);
    return it == Views().end() ? DialogView{} : it->second;
}

void BindValidatedOk(wxDialog& dialog, CDialogRecord& record, std::function<bool()> take,
                     std::function<void(const std::string& problem)> refuse)
{
    // The handler does not skip the event, so wx's own OK handling cannot close a refused dialog.
    // The record must outlive the dialog.
    dialog.Bind(
        wxEVT_BUTTON,
        [&dialog, &record, take = std::move(take), refuse = std::move(refuse)](wxCommandEvent&) {
            if (!take())
                return;
            std::string problem;
            if (!record.Validate(problem)) {
                refuse(problem);
                return;
            }
            dialog.EndModal(wxID_OK);
        },
        wxID_OK);
}
