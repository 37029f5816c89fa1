// The section files of the synthetic survey of "Generate" (CGridModel::GenerateTestRefractionModel)
// for the sibling refraction program: one per survey line, its shots as lines of picks.
#pragma once

// Writes "refraction_model_line_1.vs" .. "refraction_model_line_4.vs" in the working folder from
// the calculated times of g_traveltimeData's picks. The record must hold that survey's layout
// (28 sources, 132 receivers); otherwise nothing is written and the user is told. Returns 0.
int MakeOrvandelFiles();
