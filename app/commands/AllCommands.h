// The list of the themes' command tables; each theme adds one line to AllCommands.cpp.
#pragma once

#include "app/commands/CommandRegistry.h"

#include <vector>

std::vector<std::span<const CommandEntry>> CommandTables();
