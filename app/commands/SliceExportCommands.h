// The File menu's exports of the slice or map the view shows: text for surface-gridding programs,
// the finite-difference program's snapshot and an AVS UCD file of the slice's cells. A model
// without levels is exported as its topography map.
#pragma once

#include "app/commands/CommandRegistry.h"

#include <span>

void OnSaveSliceText(CommandContext& context);
void OnSaveSliceSnapshot(CommandContext& context);
void OnSaveSliceUcd(CommandContext& context);

std::span<const CommandEntry> SliceExportCommands();
