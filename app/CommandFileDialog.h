// The file dialog a command opens: titled with the command's menu caption, and opening in the data
// folder the user last worked in unless the command names a folder of its own.
#pragma once

#include "app/CommandIds.h"
#include "platform/UserInteraction.h"

#include <string>

FileDialogRequest CommandFileDialog(int commandId, std::string filter, std::string initialName = {});
