// What this test program puts back before every test.
#include "model/ModelTestSupport.h"
#include "support/FoundationState.h"
#include "support/ProcessStateReset.h"

namespace
{
const CProcessStateReset kFoundation(&ResetFoundationState);
const CProcessStateReset kModel(&ResetModelState);
} // namespace
