// What a handle keeps for the bookkeeping calls: the window messages it was
// given, its trigger support and the duty-cycle figures.
#pragma once

namespace rfidlink::legacy {

struct HandleBookkeeping {};

} // namespace rfidlink::legacy
