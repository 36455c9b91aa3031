// The private exports for companion components (the portal directionality
// engine's tuning, the flattened profile list), the version record, and the
// internal entry points of the older function set.
#include "api/internal_entry_points.h"
#include "api/management_frame.h"

#include <rfidlink/rfidlink.h>

#include <cstring>
#include <cwchar>
#include <string>

namespace rfidlink {
// Most entry points here wrap one reader method in ReaderExport with a NULL condition on the
// caller's record. The others go their own way: rfid_SetAlias talks to the registry,
// rfid_GetProfileList calls the public wide export and has Flatten pack the result into one
// fixed-size record, and the version exports copy the text declared here, using neither handle nor
// reader.
extern const char kLibraryVersion[];
} // namespace rfidlink

namespace rfidlink::api {

RFID_STATUS rfid_GetNumPreFilter(RFID_HANDLE32 hReader, uint16_t antennaID, uint32_t *pNumPreFilters)
{
    return ReaderExport(RFIDLINK_SITE("rfid_GetNumPreFilter"), hReader,
                        {{pNumPreFilters != nullptr, "pNumPreFilters is NULL"}}, [&](ReaderCall &call) {
                            return call.reader.GetNumPreFilter(antennaID, pNumPreFilters);
                        });
}

RFID_STATUS rfid_GetRfidPrivateStats(RFID_HANDLE32 hReader, RFID_PRIVATE_STATS *pRfidPrivateStats)
{
    return ReaderExport(RFIDLINK_SITE("rfid_GetRfidPrivateStats"), hReader,
                        {{pRfidPrivateStats != nullptr, "pRfidPrivateStats is NULL"}},
                        [&](ReaderCall &call) { return call.reader.GetRfidPrivateStats(pRfidPrivateStats); });
}

RFID_STATUS rfid_SetAlias(RFID_HANDLE32 hReader, RFID_HANDLE32 alias)
{
    // Goes to the registry without ReaderExport, since only the entry's alias changes and no
    // reader method is called. The registry matches hReader against real handles, not aliases; a
    // later call replaces the alias, and 0 takes it away because lookups refuse 0.
    return Registry().SetAlias(hReader, alias);
}

namespace {

// The names joined by ':' into the flat record, as many as fit.
void Flatten(const PROFILE_LIST &list, FLAT_PROFILE_LIST &flat)
{
    flat = FLAT_PROFILE_LIST{};
    flat.numProfiles = static_cast<uint16_t>(list.numProfiles);
    // 0xFFFF means that no name matched the active profile. It also serves below as the mark that
    // no match was found yet, so the first of several equal names wins.
    flat.activeProfileIndex = 0xFFFF;
    std::wstring joined;
    for (uint32_t i = 0; i < list.numProfiles; ++i) {
        const std::wstring name = list.pProfileNames[i];
        if (name == list.activeProfileName && flat.activeProfileIndex == 0xFFFF)
            flat.activeProfileIndex = static_cast<uint16_t>(i);
        // The separator counts only when something was joined before. With "A" joined and "BC"
        // next, 1 + 1 + 2 gives 4 characters, the length of "A:BC".
        const std::size_t needed = joined.size() + (joined.empty() ? 0 : 1) + name.size();
        // Using >= keeps one place for the terminator. A name that does not fit is passed over
        // rather than ending the loop, so a shorter one after it may still go in; numProfiles and
        // the active index keep counting positions in the full list.
        if (needed >= RFID_FLAT_PROFILE_NAMES)
            continue;
        if (!joined.empty())
            joined += L':';
        joined += name;
    }
    // Copies the terminator as well. The test in the loop keeps size() + 1 within
    // RFID_FLAT_PROFILE_NAMES.
    std::wmemcpy(flat.profileNames, joined.c_str(), joined.size() + 1);
}

} // namespace

} // namespace rfidlink::api

using namespace rfidlink;

extern "C" {

RFIDLINK_API RFID_STATUS rfid_GetPortalDirEngParams(RFID_HANDLE32 hReader,
                                                    PORTAL_DIR_ENG_PARAMS *lpPorlaDirEngParams)
{
    return api::ReaderExport(
        RFIDLINK_SITE("rfid_GetPortalDirEngParams"), hReader,
        {{lpPorlaDirEngParams != nullptr, "lpPorlaDirEngParams cannot be zero"}},
        [&](api::ReaderCall &call) { return call.reader.GetPortalDirEngParams(*lpPorlaDirEngParams); });
}

RFIDLINK_API RFID_STATUS rfid_SetPortalDirEngParams(RFID_HANDLE32 hReader,
                                                    PORTAL_DIR_ENG_PARAMS *lpPorlaDirEngParams)
{
    return api::ReaderExport(
        RFIDLINK_SITE("rfid_SetPortalDirEngParams"), hReader,
        {{lpPorlaDirEngParams != nullptr, "lpPorlaDirEngParams cannot be zero"}},
        [&](api::ReaderCall &call) { return call.reader.SetPortalDirEngParams(*lpPorlaDirEngParams); });
}

RFIDLINK_API RFID_STATUS rfid_GetProfileList(RFID_HANDLE32 hReaderMgmt, FLAT_PROFILE_LIST *lpProfileList)
{
    return api::detail::Guarded([&]() -> RFID_STATUS {
        PROFILE_LIST list{};
        const RFID_STATUS status = RFID_GetProfileListW(hReaderMgmt, &list);
        // The list is fetched before lpProfileList is looked at, so a failure there takes
        // precedence over the NULL check and leaves the caller's record untouched.
        if (status != RFID_API_SUCCESS)
            return status;
        if (lpProfileList == nullptr)
            return RFID_API_PARAM_ERROR;
        api::Flatten(list, *lpProfileList);
        return RFID_API_SUCCESS;
    });
}

RFIDLINK_API RFID_STATUS RFID_GetDllVersionInfoW(WCHAR *pVersion)
{
    if (pVersion == nullptr)
        return RFID_API_PARAM_ERROR;
    // The array is declared here without its size, so the length has to be counted at run time.
    const std::size_t length = std::strlen(kLibraryVersion);
    for (std::size_t i = 0; i <= length; ++i)
        pVersion[i] = static_cast<WCHAR>(kLibraryVersion[i]);
    return RFID_API_SUCCESS;
}

RFIDLINK_API RFID_STATUS RFID_GetDllVersionInfoA(char *pVersion)
{
    if (pVersion == nullptr)
        return RFID_API_PARAM_ERROR;
    std::memcpy(pVersion, kLibraryVersion, std::strlen(kLibraryVersion) + 1);
    return RFID_API_SUCCESS;
}

} // extern "C"
