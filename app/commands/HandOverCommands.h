// The commands that hand the model on: the current Y or X plane and sections along waypoints to
// the 2D plotting program, the waypoint picking switch, and the upload to the database server.
#pragma once

#include "app/commands/CommandRegistry.h"

#include <span>

std::span<const CommandEntry> HandOverCommands();
