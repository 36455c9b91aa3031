// Construction and destruction of a legacy handle's object, where the parts
// it owns are complete types.
#include "legacy/reader_context.h"

#include "legacy/handle_bookkeeping.h"
#include "legacy/read_machinery.h"
#include "legacy/tag_mask_state.h"

namespace rfidlink::legacy {

// The reading machinery exists for the handle's whole life, idle while no
// reader is open: threads that look at it without the handle lock (the
// trigger's) never see it come or go.
ReaderContext::ReaderContext()
    : closingEvent(RFID_CreateEvent(TRUE, FALSE)), reading(std::make_unique<ReadMachinery>()),
      masks(std::make_unique<TagMaskState>()), bookkeeping(std::make_unique<HandleBookkeeping>())
{
}

ReaderContext::~ReaderContext()
{
    // The parts first: their threads may still look at the event.
    bookkeeping.reset();
    reading.reset();
    if (closingEvent != nullptr)
        RFID_CloseEvent(closingEvent);
}

} // namespace rfidlink::legacy
