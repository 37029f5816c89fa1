// What this test program puts back before every test.
#include "app/StartUp.h"
#include "model/ModelTestSupport.h"
#include "support/FoundationState.h"
#include "support/ProcessStateReset.h"

namespace
{
const CProcessStateReset kFoundation(&ResetFoundationState);
const CProcessStateReset kModel(&ResetModelState);
const CProcessStateReset kApp([] { g_geometryMode = 0; });
} // namespace
