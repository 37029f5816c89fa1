// Brannock's wx dialog views, found by the record's template id: each view registers itself from
// a static initialiser in its own file, and the wx user interaction runs the one registered for
// a record.
#pragma once

#include "platform/UserInteraction.h"

#include <functional>

class wxWindow;

// Shows the record's dialog modally over the parent: IDOK only after the record's Validate
// accepted its fields, IDCANCEL otherwise.
using BrannockDialogView = std::function<int(wxWindow* parent, CDialogRecord& record)>;

bool RegisterBrannockDialogView(int templateId, BrannockDialogView view);
// An empty function when no view is registered for the template.
BrannockDialogView FindBrannockDialogView(int templateId);
