// Where a trace line or an error comes from: the class-qualified function
// name and the source line of the call.
//
// Trace lines name the function as "CClass::Operation" (or the export's name),
// which __func__ cannot give, so call sites spell the name once as a string
// literal and RFIDLINK_SITE adds the line:
//
//     m_errors.SetError(RFID_API_PARAM_ERROR, RFIDLINK_SITE("RFID_GetGPOState"), "pGPOState is NULL");
#pragma once

namespace rfidlink::log {

struct CallSite {
    const char *function; // class-qualified name, never NULL when made by RFIDLINK_SITE
    int line;
};

} // namespace rfidlink::log

// `name` must be a string literal: the empty literal in front rejects anything else.
#define RFIDLINK_SITE(name) (::rfidlink::log::CallSite{"" name, __LINE__})

// printf-style format checking for the trace and detail formats (a
// `firstArgument` of 0 marks a function taking a va_list).
#define RFIDLINK_PRINTF(formatIndex, firstArgument)                                                          \
    __attribute__((format(printf, formatIndex, firstArgument)))
