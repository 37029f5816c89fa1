// The commands whose work is the view's own: the horizontal rotation (32902) and its direction
// (32904), with the view's update rules.
#pragma once

#include "app/commands/CommandRegistry.h"

#include <span>

std::span<const CommandEntry> ViewCommands();
