/*
 * Builds a static table that ties the two rotation command ids to handlers of the view in the
 * command's context, and asks that same view for their enabled and checked states.
 */
#include "app/commands/ViewCommands.h"

#include "app/VoxtraView.h"

std::span<const CommandEntry> ViewCommands()
{
    static const CommandEntry entries[] = {
        {ID_HORIZONTAL_ROTATION, [](CommandContext& c) { c.view.OnRotation(); }, ItemKind::Check,
         [](const CommandContext& c) {
             return CommandState{c.view.OnUpdateRotationEnable(), c.view.OnUpdateRotationCheck()};
         }},
        {ID_FLIP_ROTATION, [](CommandContext& c) { c.view.OnFlipRotation(); },
         [](const CommandContext& c) { return c.view.OnUpdateFlipRotationEnable(); }},
    };
    return entries;
}
