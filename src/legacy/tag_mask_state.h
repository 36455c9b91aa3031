// A handle's tag mask and the select records it has sent to the reader.
#pragma once

namespace rfidlink::legacy {

struct TagMaskState {};

} // namespace rfidlink::legacy
