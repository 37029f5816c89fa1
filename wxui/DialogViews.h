// Where each modal dialog's wx view is found: a view registers itself under its dialog template
// id from a static initialiser in its own file, and the wx user interaction runs the view
// registered for a record's template. Each program registers only its own views.
#pragma once

#include "platform/UserInteraction.h"

#include <functional>
#include <string>

class wxDialog;
class wxWindow;

// Shows the record's dialog modally over the parent, after the record's OnInitDialog has run; IDOK
// only after the record's Validate accepted it, IDCANCEL otherwise.
using DialogView = std::function<int(wxWindow* parent, CDialogRecord& record)>;

// Returns true so that a view can register itself from a static initialiser:
//   static const bool registered = RegisterDialogView(161, ShowProgressDialog);
// A second view for one template replaces the first.
bool RegisterDialogView(int templateId, DialogView view);

// The view registered for the template, or an empty function.
DialogView FindDialogView(int templateId);

// The OK step of a view that holds its own controls rather than a CWxRecordDialog's: `take`
// moves the controls to the record's fields (false, after telling the user, when a text does not
// parse), then the record's Validate decides. A refusal goes to `refuse` and the dialog stays
// open; an acceptance ends it with OK.
void BindValidatedOk(wxDialog& dialog, CDialogRecord& record, std::function<bool()> take,
                     std::function<void(const std::string& problem)> refuse);
