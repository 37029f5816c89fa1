// The suite's standard XML 3D model document: the declaration, the comment
// "ZAV CORPORTION STANDARD XML MODEL 3D", and a root "site" holding "database" (with the format
// identifier), "header" (the survey metadata block) and, when a model is given, "model_3d"
// with the model's "cube". Written as UTF-8 without indentation; only the metadata leaves are
// followed by line feeds. Without a model the same document is the upload's header file.
#pragma once

#include <string>

class CGridModel;
class CSiteAndDataInformation;

// "CORPORTION" is the spelling the suite's files carry, kept on purpose.
inline constexpr const char* kStandardXmlComment = "ZAV CORPORTION STANDARD XML MODEL 3D";
inline constexpr const char* kStandardXmlFormat = "ZAV_CORPORATION.STANDARD.FORMAT.2020.12";

// 1 after the document was saved (replacing any file at `path`); 0, with a message to the user
// and the old file kept, when it could not be. `block` and `model` may each be null.
int SaveModelToStandardXml(const std::string& path, const CSiteAndDataInformation* block,
                           const CGridModel* model);

// Reads the header into `block` (when given) and the cube into `model`, then classifies the
// cells against `threshold`: 0. The file is read in one pass, never whole in memory: no more than
// 16 MB of text or header is held at once, and a root other than "site" ends the reading at once.
// A file that cannot be opened (told with the system's reason), does not load (not well-formed,
// not valid in its encoding, too much held), has another root, holds no cube, lacks a cube
// element, has a number that does not read or a cell count other than the declared size changes
// nothing and gives -1 after a message to the user. The format identifier is not checked.
int OpenModelFromStandardXml(const std::string& path, CSiteAndDataInformation* block, CGridModel& model,
                             float threshold);
