/*
 * Builds a file dialog request from a command id and the shared current folder, returned by value
 * so a caller can still replace fields.
 */
#include "app/CommandFileDialog.h"

#include "app/CommandTable.h"
#include "foundation/helpers/Globals.h"

FileDialogRequest CommandFileDialog(int commandId, std::string filter, std::string initialName)
{
    FileDialogRequest request;
    request.title = MenuCaption(commandId);
    request.filter = std::move(filter);
    request.initialName = std::move(initialName);
    request.initialFolder = g_currentFolder;
    return request;
}
