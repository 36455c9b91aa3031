// Names the calling thread as tools (top -H, perf, gdb) show it: the
// library's shared threads say whose they are.
#pragma once

namespace rfidlink::platform {

// At most 15 characters are kept.
void NameThisThread(const char *name);

} // namespace rfidlink::platform
