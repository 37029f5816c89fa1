/*
 * Loads the decimal places and the vertical-axis choice from the profile at construction and
 * writes them back at destruction, so a copy going away stores its values too.
 */
#include "foundation/contracts/AxisSetting.h"

#include "foundation/helpers/Settings.h"

namespace
{

const char kSection[] = "General";

} // namespace

CAxisSetting::CAxisSetting()
    : nDecimalPlaces(GetProfileInt(kSection, "nDecimalPlaces", 0)),
      iVerticalAxis(GetProfileInt(kSection, "iVerticalAxis", 0))
{
}

CAxisSetting::~CAxisSetting()
{
    SaveProfile();
}

void CAxisSetting::SaveProfile() const
{
    WriteProfileInt(kSection, "nDecimalPlaces", nDecimalPlaces);
    WriteProfileInt(kSection, "iVerticalAxis", iVerticalAxis);
}
