// Vendor (161) messages: a reader with vendor capabilities purges its tag
// lists on QUON_PURGE_TAGS and updates its radio (session_radio_update.cpp);
// every other CUSTOM_MESSAGE, and every one sent to a plain reader, is
// refused with ERROR_MESSAGE.
#include <algorithm>

#include "llrp_vendor/vendor_defs.h"
#include "sim/session_ops.h"

namespace rfidlink::sim {

using namespace rfidlink::llrp;

namespace {

namespace VM = llrp_vendor::VendorMsg;
namespace VF = llrp_vendor::VendorField;

// Puts the high byte of each word first, so 0x3001 becomes 0x30, 0x01. PurgeTags needs this form
// to compare a tag's words with the bytes a request carries.
std::vector<uint8_t> EpcBytes(const std::vector<uint16_t> &epc)
{
    std::vector<uint8_t> bytes;
    for (uint16_t word : epc) {
        bytes.push_back(static_cast<uint8_t>(word >> 8));
        bytes.push_back(static_cast<uint8_t>(word));
    }
    return bytes;
}

void PurgeTags(ReaderSession &s, const Message &request, Outbox &out)
{
    ReaderSession::State &st = SessionOps::StateOf(s);
    std::vector<std::vector<uint8_t>> named;
    // An EPCData element without bytes still adds an entry, so the list is empty only when the
    // request has no such element at all.
    for (const Element &epc : request.Children(Param::EPCData)) {
        const std::span<const uint8_t> bytes = epc.Bytes(Field::EPC);
        named.emplace_back(bytes.begin(), bytes.end());
    }
    // Without EPCs every tag goes.
    auto purged = [&](const std::vector<uint16_t> &epc) {
        return named.empty() || std::find(named.begin(), named.end(), EpcBytes(epc)) != named.end();
    };
    std::erase_if(st.tagList, [&](const auto &entry) { return purged(entry.second.epc); });
    // With the flag set only the tag list is purged, and the entries in pending and held stay.
    if (!request.Get<bool>(VF::PurgeTagEventStateOnly)) {
        std::erase_if(st.pending, [&](const auto &entry) { return purged(entry.second.epc); });
        std::erase_if(st.held, [&](const PendingTag &p) { return purged(p.epc); });
    }
    Message response(VM::QUON_PURGE_TAGS_RESPONSE, SessionOps::AnswerId(s, request));
    // The answer is success even when no entry matched, as nothing here counts what was removed.
    AddStatus(response, StatusCode::M_Success);
    Emit(response, out);
}

} // namespace

void SessionOps::VendorMessage(ReaderSession &s, const Message &request, Now now, Outbox &out)
{
    // The capability test comes first in both branches, so a plain reader falls through to the
    // error even for a purge.
    if (Caps(s).vendor && request.Is(VM::QUON_PURGE_TAGS))
        return PurgeTags(s, request, out);
    // A true result ends the handling without the error below; on false the message is refused.
    if (Caps(s).vendor && RadioUpdateMessage(s, request, now, out))
        return;
    Emit(StatusMessage(Msg::ERROR_MESSAGE, AnswerId(s, request), StatusCode::M_UnsupportedMessage,
                       Caps(s).vendor
                           ? std::string(request.TypeName()) + " is not a request this reader accepts"
                           : std::string("no vendor extensions on this reader")),
         out);
}

} // namespace rfidlink::sim
