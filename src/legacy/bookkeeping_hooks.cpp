// Loading and saving the legacy bookkeeping as handles open and close.
#include "legacy/bookkeeping_hooks.h"

namespace rfidlink::legacy {

void OpenBookkeeping(ReaderContext &, bool) {}

void CloseBookkeeping(ReaderContext &) {}

} // namespace rfidlink::legacy
