// A flag point of a section data set: a location record used as it is. A point taken from the
// shared-memory block keeps the block's integer for it in the value word (ValueWord()).
#pragma once

#include "survey/records/Location.h"

class CFlagLocation : public CLocation
{
};
