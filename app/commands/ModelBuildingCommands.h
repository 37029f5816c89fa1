// The Model menu's "Create model", the gridder's settings, and the synthetic refraction models
// of Option > Refraction model.
#pragma once

#include "app/commands/CommandRegistry.h"
#include "model/GridModel.h"

#include <span>

// The builder "Create model" calls; tests put a fake here. Empty restores the model's own.
struct ModelBuilders {
    std::function<int()> gradientStartModel;
    std::function<int(const CGridModel::Progress&, float threshold, int depthsDiffer, float maxDepth)>
        velocityModel;
};
void SetModelBuilders(ModelBuilders builders);

void OnCreateModel(CommandContext& context);
void OnInterpolation(CommandContext& context);
void OnSmallModel(CommandContext& context);
void OnRefractionModel(CommandContext& context);
void OnGenerate(CommandContext& context);
void OnRefractionModelSimpleLarge(CommandContext& context);
void OnRefractionModelSimpleSmall(CommandContext& context);
void OnRefractionModelSimpleSmaller(CommandContext& context);

std::span<const CommandEntry> ModelBuildingCommands();
