// A project of one database user as the project list names it. The value is not filled by the
// list; it keeps its preset.
#pragma once

#include "survey/metadata/DatabaseObject.h"

class CProjectName : public CDatabaseObject
{
public:
    CProjectName() : CDatabaseObject(TypeProject) { m_databaseId = 0; }

    int32_t m_value = -1;
};
