// The corner locations of a model as the geophysical database knows them (database type 0; it
// has no name). Only the document's metadata block has one; no stored form carries it, and the
// database upload replaces the corners before it sends the model.
#pragma once

#include "survey/metadata/DatabaseObject.h"
#include "survey/records/Location.h"

#include <string>
#include <vector>

class CLocationInformation : public CDatabaseObject
{
public:
    CLocationInformation() : CDatabaseObject(TypeLocation) {}

    std::string GetName() const override { return {}; }

    int32_t GetLocationCount() const { return static_cast<int32_t>(m_locations.size()); }

    std::vector<CLocation> m_locations;
};
