// The commands whose work is the view's own: the horizontal rotation (ID_HORIZONTAL_ROTATION) and
// its direction (ID_FLIP_ROTATION), with the view's update rules.
#pragma once

#include "app/commands/CommandRegistry.h"

#include <span>

std::span<const CommandEntry> ViewCommands();
