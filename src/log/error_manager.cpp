// Recording errors into the last-error record and tracing them.
#include "log/error_manager.h"

#include "log/text_format.h"
#include "platform/clock.h"
#include "platform/string_table.h"
#include "platform/text.h"

#include <rfidlink/status.h>

#include <cwchar>
#include <string>

namespace rfidlink::log {
namespace {

// Taking the arrays by reference fixes both sizes at compile time. The strict conversion runs
// first, and only an Invalid result leads to a second one, which overwrites the output using the
// text reduced by ScalarValuesOnly. Any other result is kept as it is.
void NarrowText(const wchar_t (&in)[MAX_PATH], char (&out)[MAX_PATH])
{
    // The bound stops the scan inside the array even when no terminator is found, and limits the
    // text to MAX_PATH - 1 characters.
    const std::wstring_view text(in, platform::BoundedLength(in, MAX_PATH - 1));
    if (platform::WideToUtf8(text, out, MAX_PATH) == platform::TextResult::Invalid)
        platform::WideToUtf8(ScalarValuesOnly(text), out, MAX_PATH);
}

} // namespace

// Common path of all four Set forms. A traceLevel of 0 stores the error without its own trace
// line. A null detail leaves vendorMessage empty, and a long one is cut at MAX_PATH - 1
// characters, so the zeroed record keeps its terminator.
void CErrorManager::Record(RFID_STATUS status, CallSite site, uint32_t traceLevel, const wchar_t *detail)
{
    // Built apart and stored whole, so the record's lock is never held
    // while the warning of an unknown code is traced.
    ERROR_INFO record{};
    record.timeStamp = platform::LocalTime();
    record.statusCode = status;
    // The result is ignored on purpose: a code without text is still recorded, with an empty
    // description, and its warning comes before the error's own line.
    getErrorDescription(status, record.statusDesc);
    if (detail != nullptr)
        std::wmemcpy(record.vendorMessage, detail, platform::BoundedLength(detail, MAX_PATH - 1));
    {
        std::lock_guard lock(m_recordLock);
        m_record = record;
    }
    // Works from the local record, since another thread may have replaced m_record by now. Testing
    // the level first saves the encoding when nothing would be written.
    if (traceLevel != 0 && IsTracing(traceLevel)) {
        // For example "Invalid parameter given" with the detail "pGPOState is NULL" gives "Invalid
        // parameter given. pGPOState is NULL". Without a detail the line ends after the full stop
        // and blank.
        const std::string message =
            EncodeUtf8Lossy(record.statusDesc) + ". " + EncodeUtf8Lossy(record.vendorMessage);
        WriteText(traceLevel, site, message);
    }
}

// The variadic forms format the detail first; RFIDLINK_PRINTF on them lets
// the compiler check every call site's format against its arguments.
// `detail` names the buffer it declares, so it cannot be parenthesised.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define RFIDLINK_FORMAT_DETAIL(detail, detailFormat)                                                         \
    wchar_t detail[MAX_PATH];                                                                                \
    {                                                                                                        \
        va_list args;                                                                                        \
        va_start(args, detailFormat);                                                                        \
        FormatWide(detail, detailFormat, args);                                                              \
        va_end(args);                                                                                        \
    }
// NOLINTEND(bugprone-macro-parentheses)

RFID_STATUS CErrorManager::SetError(RFID_STATUS status, CallSite site)
{
    Record(status, site, kTraceError, nullptr);
    return RFID_API_SUCCESS;
}

RFID_STATUS CErrorManager::SetError(RFID_STATUS status, CallSite site, const char *detailFormat, ...)
{
    // Expanded in the variadic function itself, because va_start needs that function's last named
    // parameter. A null format is recorded as no detail.
    RFIDLINK_FORMAT_DETAIL(detail, detailFormat)
    Record(status, site, kTraceError, detailFormat != nullptr ? detail : nullptr);
    return RFID_API_SUCCESS;
}

RFID_STATUS CErrorManager::SetFatal(RFID_STATUS status, CallSite site, FatalTrace trace)
{
    // Silent becomes level 0 and suppresses only the FTL line; the warning for a code without text
    // does not depend on it.
    Record(status, site, trace == FatalTrace::Write ? kTraceFatal : 0, nullptr);
    return RFID_API_SUCCESS;
}

RFID_STATUS CErrorManager::SetFatal(RFID_STATUS status, CallSite site, FatalTrace trace,
                                    const char *detailFormat, ...)
{
    RFIDLINK_FORMAT_DETAIL(detail, detailFormat)
    Record(status, site, trace == FatalTrace::Write ? kTraceFatal : 0,
           detailFormat != nullptr ? detail : nullptr);
    return RFID_API_SUCCESS;
}

#undef RFIDLINK_FORMAT_DETAIL

RFID_STATUS CErrorManager::getErrorDescription(RFID_STATUS status, wchar_t (&text)[MAX_PATH])
{
    if (platform::ModuleStrings().Load(status, text, MAX_PATH) > 0)
        return RFID_API_SUCCESS;
    // Ends the text at once, so the caller gets an empty string whatever the buffer held before.
    text[0] = L'\0';
    RFIDLINK_TRACE_WARNING(*this, "CErrorManager::getErrorDescription",
                           "RFID_GetLastErrorInfo - Invalid Error-code: %u", status);
    return RFID_API_INVALID_ERROR_CODE;
}

void CErrorManager::GetLastErrorInfo(ERROR_INFO &out) const
{
    std::lock_guard lock(m_recordLock);
    out = m_record;
}

// Takes no lock, so it should be given a copy obtained from GetLastErrorInfo(). A character can
// need several bytes in UTF-8, so a text that fitted the wide field may be cut here.
void ToNarrow(const ERROR_INFO &in, ERROR_INFOA &out)
{
    out.timeStamp = in.timeStamp;
    out.statusCode = in.statusCode;
    NarrowText(in.statusDesc, out.statusDesc);
    NarrowText(in.vendorMessage, out.vendorMessage);
}

} // namespace rfidlink::log
