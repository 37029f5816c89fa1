// The document's link to a real 3D scene, for tests and benchmarks that run commands without the
// program's view parts.
#pragma once

#include "app/VoxtraDoc.h"
#include "app/drawing/Scene3D.h"

class CSceneLink : public IDocumentScene
{
public:
    explicit CSceneLink(CScene3D& scene) : m_scene(scene) {}
    CCamera3D& Camera() override { return m_scene.Camera(); }
    void RebaseTables() override { m_scene.RebaseTables(); }
    void ClearImageCache() override { m_scene.ClearImageCache(); }

private:
    CScene3D& m_scene;
};
