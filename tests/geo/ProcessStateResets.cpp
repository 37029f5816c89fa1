// What this test program puts back before every test.
#include "support/FoundationState.h"
#include "support/ProcessStateReset.h"

namespace
{
const CProcessStateReset kFoundation(&ResetFoundationState);
} // namespace
