// The plane map between a model's own X/Y and the projected plane of its georeference: model
// lengths (in the model's unit) scaled to metres on the ground, turned counter-clockwise by the
// georeference's angle, and moved so that one anchor point known in both lands on its projected
// position. ToModel undoes ToWorld; world coordinates are metres.
#pragma once

#include "foundation/helpers/Units.h"

#include <cmath>

class CModelToWorld
{
public:
    // The model point (modelX, modelY) lies at (worldX, worldY); angle in degrees.
    CModelToWorld(double angleDegrees, double metresPerUnit, double modelX, double modelY, double worldX,
                  double worldY)
        : m_cos(std::cos(DegreesToRadians(angleDegrees))), m_sin(std::sin(DegreesToRadians(angleDegrees))),
          m_metres(metresPerUnit), m_modelX(modelX), m_modelY(modelY), m_worldX(worldX), m_worldY(worldY)
    {
    }

    void ToWorld(double x, double y, double& X, double& Y) const
    {
        const double dx = (x - m_modelX) * m_metres;
        const double dy = (y - m_modelY) * m_metres;
        X = m_worldX + dx * m_cos - dy * m_sin;
        Y = m_worldY + dx * m_sin + dy * m_cos;
    }

    void ToModel(double X, double Y, double& x, double& y) const
    {
        const double dX = X - m_worldX;
        const double dY = Y - m_worldY;
        x = m_modelX + (dX * m_cos + dY * m_sin) / m_metres;
        y = m_modelY + (dY * m_cos - dX * m_sin) / m_metres;
    }

private:
    double m_cos, m_sin;
    double m_metres;
    double m_modelX, m_modelY;
    double m_worldX, m_worldY;
};
