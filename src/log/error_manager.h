// CErrorManager: the trace file and the last-error record of one reader or
// reader-management session.
//
// Every refusal in the library goes through SetError: it replaces the record
// (local time, status code, the code's text, a detail message formatted at
// the place of the error) and writes an ERR line "<text>. <detail>". The
// event manager and the per-reader stores use SetFatal, which writes an FTL
// line only when asked. Reading the record does not clear it, and neither
// does a successful call.
//
// Detail formats are narrow printf formats checked by the compiler: "%s"
// for UTF-8 strings, "%ls" for wide ones. A detail that is not a constant
// goes through "%s", never as the format itself.
//
// The record and the trace file have separate locks and neither is held
// while the other is taken, so any thread may record, trace or read at any
// time; a reader of the record always sees one whole error.
#pragma once

#include "log/call_site.h"
#include "log/trace_writer.h"

#include <rfidlink/error_info.h>

#include <cstdarg>
#include <mutex>

namespace rfidlink::log {

// Whether SetFatal writes its FTL line.
enum class FatalTrace { Silent, Write };

class CErrorManager : public TraceWriter {
public:
    using TraceWriter::TraceWriter;

    // Records the error and writes its ERR line. Returns RFID_API_SUCCESS.
    RFID_STATUS SetError(RFID_STATUS status, CallSite site);
    RFID_STATUS SetError(RFID_STATUS status, CallSite site, const char *detailFormat, ...)
        RFIDLINK_PRINTF(4, 5);
    // Records the error; writes its FTL line only with FatalTrace::Write. Returns RFID_API_SUCCESS.
    RFID_STATUS SetFatal(RFID_STATUS status, CallSite site, FatalTrace trace);
    RFID_STATUS SetFatal(RFID_STATUS status, CallSite site, FatalTrace trace, const char *detailFormat, ...)
        RFIDLINK_PRINTF(5, 6);

    // The text of `status` into `text`: RFID_API_SUCCESS, or, for a code
    // without text, an empty text, a WRN line and RFID_API_INVALID_ERROR_CODE.
    RFID_STATUS getErrorDescription(RFID_STATUS status, wchar_t (&text)[MAX_PATH]);

    // A copy of the whole record (all zero before the first error).
    void GetLastErrorInfo(ERROR_INFO &out) const;

private:
    // `detail` is the formatted detail message, or NULL for none.
    void Record(RFID_STATUS status, CallSite site, uint32_t traceLevel, const wchar_t *detail);

    mutable std::mutex m_recordLock; // guards m_record
    ERROR_INFO m_record{};
};

// The record with UTF-8 texts (each cut at a whole character to fit).
void ToNarrow(const ERROR_INFO &in, ERROR_INFOA &out);

} // namespace rfidlink::log
