// Everything a user of the LLRP codec needs: the constants of every standard
// type and field, the object model, the type registry, encoding, decoding and
// the text dump.
#pragma once

#include "llrp/codec/decoder.h"
#include "llrp/codec/element.h"
#include "llrp/codec/encoder.h"
#include "llrp/codec/llrp_enums.h"
#include "llrp/codec/llrp_ids.h"
#include "llrp/codec/standard_defs.h"
#include "llrp/codec/text_dump.h"
#include "llrp/codec/type_def.h"
#include "llrp/codec/type_registry.h"
