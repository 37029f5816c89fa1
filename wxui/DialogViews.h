// Where each modal dialog's wx view is found: a view registers itself under its dialog template
// id from a static initialiser in its own file, and the wx user interaction runs the view
// registered for a record's template. Each program registers only its own views.
#pragma once

#include "platform/UserInteraction.h"

#include <functional>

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
