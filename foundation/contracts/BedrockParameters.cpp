/*
 * Stores two bedrock values through the profile and three through the app registry, and folds the
 * five outcomes into one result.
 */
#include "foundation/contracts/BedrockParameters.h"

#include "foundation/helpers/Settings.h"
#include "platform/SettingsStore.h"

bool SaveBedrockParameters(const CBedrockParameters& parameters)
{
    CSettingsBatch batch;
    // Each is written even when an earlier one was not.
    bool stored = WriteProfileFloat("DepthToBeAveraged", parameters.DepthToBeAveraged);
    // The write stands left of && because the operator would skip it once stored is false.
    stored = WriteProfileFloat("fMinimumDepth", parameters.fMinimumDepth) && stored;
    stored = SetAppRegistryFloat("fBedrockVelocity", parameters.fBedrockVelocity) && stored;
    stored = SetAppRegistryFloat("fBedrockVelocitySlope", parameters.fBedrockVelocitySlope) && stored;
    stored = SetAppRegistryFloat("fBedrockVelocityMax", parameters.fBedrockVelocityMax) && stored;
    return stored;
}
