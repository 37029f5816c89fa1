/*
 * Adds records until the capacity is reached, then refuses more.
 */
#include "foundation/helpers/TopographyBuffer.h"

bool CTopographyBuffer::Append(float x, float y, float z)
{
    if (Full())
        return false;
    m_records.push_back({x, y, z});
    return true;
}
