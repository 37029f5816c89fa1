// The document's bedrock parameters (a member of the document; the model file stores the
// velocity, its slope and its maximum).
#pragma once

struct CBedrockParameters {
    float DepthToBeAveraged = 0.0f;
    float fBedrockVelocity = 0.0f;
    float fBedrockVelocitySlope = 0.0f;
    float fBedrockVelocityMax = 0.0f;
    float fMinimumDepth = 0.0f;
};

// Profile "DepthToBeAveraged" and "fMinimumDepth"; shared "fBedrockVelocity",
// "fBedrockVelocitySlope", "fBedrockVelocityMax". True when all five were stored.
bool SaveBedrockParameters(const CBedrockParameters& parameters);
