// The 3D scene the document asks for, stood in by a camera of its own and counts of what the
// document asked of it.
#pragma once

#include "app/VoxtraDoc.h"

class CCountingScene : public IDocumentScene
{
public:
    CCamera3D& Camera() override { return camera; }
    void RebaseTables() override { ++rebases; }
    void ClearImageCache() override { ++clears; }

    CCamera3D camera;
    int rebases = 0;
    int clears = 0;
};
