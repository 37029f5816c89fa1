#include "app/commands/ViewCommands.h"

#include "app/VoxtraView.h"

std::span<const CommandEntry> ViewCommands()
{
    static const CommandEntry entries[] = {
        {32902, [](CommandContext& c) { c.view.OnRotation(); },
         [](const CommandContext& c) {
             return CommandState{c.view.OnUpdateRotationEnable(), c.view.OnUpdateRotationCheck()};
         }},
        {32904, [](CommandContext& c) { c.view.OnFlipRotation(); },
         [](const CommandContext& c) {
             return CommandState{c.view.OnUpdateFlipRotationEnable(), false};
         }},
    };
    return entries;
}
