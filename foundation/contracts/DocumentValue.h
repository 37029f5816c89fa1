// The document's own int32 setting that the model file stores at offset 208 (and its reader
// skips); the document starts it at 1, and File Save and the upload pass it to the writer.
#pragma once

#include <cstdint>

struct CDocumentValue {
    static constexpr int32_t kInitial = 1;
    int32_t value = kInitial;
};
