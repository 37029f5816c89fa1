// Moving through the model without changing it: slice steps, the plane choice, zoom, the 3D camera
// steps, the 3D display switch and its display modes.
//
// The 3D scene is not part of the view yet: the program registers the scene it made with
// SetCommandScene, and without one the 3D commands change only the view's and the camera's state.
#pragma once

#include "app/commands/CommandRegistry.h"

#include <span>

class CScene3D;

void SetCommandScene(CScene3D* scene);
CScene3D* CommandScene();

// The 3D picture is rendered anew: the redraw flag and an empty picture cache.
void Redraw3D(CommandContext& context);
// The next paint draws the new state.
void Repaint(CommandContext& context);

// The zoom commands, also the Up and Down keys of the view.
void ZoomIn(CommandContext& context);
void ZoomOut(CommandContext& context);

std::span<const CommandEntry> NavigationCommands();
