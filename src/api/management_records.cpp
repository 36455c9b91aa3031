// Narrow and wide management records (see management_records.h).
#include "api/management_records.h"

#include "platform/text.h"

#include <cstring>

namespace rfidlink::api {

namespace {

// Copies management records field by field between their narrow and wide forms, with two bounded
// helpers doing the texts. Both helpers pass MAX_PATH as the size of the target, so a field given
// to them must have at least that many elements. Reads are bounded too, so a field without a
// terminator is not read past its end. The functions for single texts serve callers that pass
// plain pointers, where the length is to be checked before converting.
void FieldToWide(const char *in, WCHAR *out)
{
    platform::Utf8ToWide(std::string_view(in, strnlen(in, MAX_PATH)), out, MAX_PATH);
}

void FieldToNarrow(const WCHAR *in, char *out)
{
    // A UTF-8 text can need more bytes than the wide one has characters: with MAX_PATH at 260, 100
    // characters of three bytes each need 300 and are cut.
    platform::WideToUtf8(std::wstring_view(in, platform::BoundedLength(in, MAX_PATH - 1)), out, MAX_PATH);
}

// The three texts and the fields after them, which have the same meaning in both forms.
template <class Narrow, class Wide> void LoginTextsToWide(const Narrow &in, Wide &out)
{
    FieldToWide(in.hostName, out.hostName);
    FieldToWide(in.userName, out.userName);
    FieldToWide(in.password, out.password);
}

} // namespace

void ToWide(const LOGIN_INFOA &in, LOGIN_INFO &out)
{
    // Clears the target first, so nothing from an earlier use remains in it.
    out = LOGIN_INFO{};
    LoginTextsToWide(in, out);
    out.loginMode = in.loginMode;
    out.forceLogin = in.forceLogin;
    // The size is that of the wide array, so the narrow one must be at least as large.
    std::memcpy(out.reserved2, in.reserved2, sizeof out.reserved2);
}

void ToWide(const FTP_LOGIN_INFOA &in, FTP_LOGIN_INFO &out)
{
    out = FTP_LOGIN_INFO{};
    LoginTextsToWide(in, out);
    std::memcpy(out.reserved, in.reserved, sizeof out.reserved);
}

void ToWide(const READER_INFOA &in, READER_INFO &out)
{
    // The target is not cleared first, unlike the login records; ConvertedExport passes a zeroed
    // one.
    FieldToWide(in.description, out.description);
    FieldToWide(in.location, out.location);
    FieldToWide(in.contact, out.contact);
    FieldToWide(in.name, out.name);
}

void ToWide(const LLRP_CONNECTION_CONFIGA &in, LLRP_CONNECTION_CONFIG &out)
{
    out.isClient = in.isClient;
    out.port = in.port;
    FieldToWide(in.serverAddress, out.serverAddress);
}

void ToNarrow(const READER_INFO &in, READER_INFOA &out)
{
    FieldToNarrow(in.description, out.description);
    FieldToNarrow(in.location, out.location);
    FieldToNarrow(in.contact, out.contact);
    FieldToNarrow(in.name, out.name);
}

void ToNarrow(const SYSTEM_INFO &in, SYSTEM_INFOA &out)
{
    out.cpuUser = in.cpuUser;
    out.cpuSystem = in.cpuSystem;
    FieldToNarrow(in.upTime, out.upTime);
    FieldToNarrow(in.softwareVersion, out.softwareVersion);
    FieldToNarrow(in.readerName, out.readerName);
    FieldToNarrow(in.serialNumber, out.serialNumber);
    FieldToNarrow(in.location, out.location);
    out.ram = in.ram;
    out.flash = in.flash;
}

void ToNarrow(const LLRP_CONNECTION_CONFIG &in, LLRP_CONNECTION_CONFIGA &out)
{
    out.port = in.port;
    out.isClient = in.isClient;
    FieldToNarrow(in.serverAddress, out.serverAddress);
}

void ToNarrow(const UPDATE_STATUS_INFO &in, UPDATE_STATUS_INFOA &out)
{
    out.percentComplete = in.percentComplete;
    FieldToNarrow(in.statusText, out.statusText);
}

bool NarrowTextToWide(const char *text, std::wstring &out)
{
    out.clear();
    // Null gives an empty text and counts as success, so a caller that must refuse null has to
    // test for it.
    if (text == nullptr)
        return true;
    return platform::Utf8ToWide(std::string_view(text, strnlen(text, MAX_PATH)), out);
}

std::size_t NarrowTextLength(const char *text)
{
    // The extra byte tells a full text from one too long: with MAX_PATH at 260, 260 bytes give
    // 260, while 1000 give 261.
    return text != nullptr ? strnlen(text, MAX_PATH + 1) : 0;
}

} // namespace rfidlink::api
