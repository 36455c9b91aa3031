// The per-handle machinery of tag reading: the entry lists, the read and
// filter threads and their command block, the tag filters. Created when the
// reader opens and ended (threads joined) when it closes.
#pragma once

namespace rfidlink::legacy {

struct ReadMachinery {};

} // namespace rfidlink::legacy
