// The narrow (UTF-8) forms of the management records, converted to and from
// the wide records the handlers work on. Narrow texts are read up to their
// terminator or MAX_PATH bytes; wide texts are written cut at a whole
// character. A narrow text that is not UTF-8 converts to an empty text.
#pragma once

#include <rfidlink/management.h>

#include <string>

namespace rfidlink::api {

void ToWide(const LOGIN_INFOA &in, LOGIN_INFO &out);
void ToWide(const FTP_LOGIN_INFOA &in, FTP_LOGIN_INFO &out);
void ToWide(const READER_INFOA &in, READER_INFO &out);
void ToWide(const LLRP_CONNECTION_CONFIGA &in, LLRP_CONNECTION_CONFIG &out);

void ToNarrow(const READER_INFO &in, READER_INFOA &out);
void ToNarrow(const SYSTEM_INFO &in, SYSTEM_INFOA &out);
void ToNarrow(const LLRP_CONNECTION_CONFIG &in, LLRP_CONNECTION_CONFIGA &out);
void ToNarrow(const UPDATE_STATUS_INFO &in, UPDATE_STATUS_INFOA &out);

// A caller's narrow text of at most MAX_PATH bytes as wide text; false when it is not UTF-8.
bool NarrowTextToWide(const char *text, std::wstring &out);
// Bytes of a caller's narrow text, reading at most MAX_PATH + 1 of them.
std::size_t NarrowTextLength(const char *text);

} // namespace rfidlink::api
