// A user of the geophysical database as the user list names it. The value and the area are not
// filled by the list; they keep their presets.
#pragma once

#include "survey/metadata/DatabaseObject.h"

class CUserName : public CDatabaseObject
{
public:
    CUserName() : CDatabaseObject(TypeUser) { m_databaseId = 0; }

    int32_t m_value = 0;
    double m_area[4] = {-1000.0, 1000.0, -1000.0, 1000.0};
};
