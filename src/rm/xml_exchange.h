// One command round trip with a reader of the XML family: the request
// document built, posted to the reader's "Control" resource, the reply read
// and mapped onto a status.
//
// A reply whose HTTP status is not 2xx is a transport failure
// (RFID_API_RECEIVE_FAILED, the status in the detail), whatever its body; an
// empty or non-XML body counts as success (a reader that answers nothing)
// only with 200.
//
// The exchange owns the handler's HTTP client and the session identifier.
// Exports and the update monitor's progress polls share them, so one lock
// serialises whole round trips; it is held only for the round trip itself,
// never while waiting for anything else, and a poll's round trip ends at once
// when the monitor is stopped, so an export that stops the monitor (logout)
// never waits for a reader that holds back its answer.
#pragma once

#include "log/error_manager.h"
#include "rm/http_client.h"
#include "rm/rm_xml_reply.h"
#include "rm/rm_xml_request.h"
#include "rm/rm_xml_result.h"

#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>

namespace rfidlink::rm {

// Which envelope a command travels in.
enum class RmEnvelope {
    Standard,          // EPCglobal commands, no session
    Vendor,            // vendor commands without the session
    VendorWithSession, // vendor commands carrying the session identifier
};

struct RmXmlRequest {
    RmEnvelope envelope;
    uint32_t id;
    RmTarget target;
    std::string_view targetName;
    std::span<const RmXmlCommand> commands;
    // Ends the round trip at once when requested (the update monitor's stop).
    std::stop_token stop = {};
};

struct RmXmlOutcome {
    RFID_STATUS status = RFID_API_SUCCESS;
    // The reply, when one was read (also when it was refused).
    std::optional<CRmXmlReply> reply;
};

class CXmlExchange {
public:
    CXmlExchange(log::CErrorManager &errors, HttpClientSettings settings);

    // A new HTTP client in command mode for `host`, replacing any earlier one.
    RFID_STATUS Open(const std::wstring &host, uint16_t port, bool secure);

    // Builds, sends and evaluates one request. `rules` decide what the reply's
    // result means; a failing round trip is recorded in the error manager.
    RmXmlOutcome Exchange(const RmXmlRequest &request, const RmResponseRules &rules = {});

    void SetSession(std::string session);
    std::string Session() const;

private:
    // The transport half: 0, or the status of the failed step, recorded.
    RFID_STATUS ProcessRequest(const std::string &body, std::string_view commandName,
                               const std::stop_token &stop);

    log::CErrorManager &m_errors;
    HttpClientSettings m_settings;
    mutable std::mutex m_lock; // one round trip at a time; guards everything below
    std::unique_ptr<CHttpClient> m_http;
    std::string m_session;
};

} // namespace rfidlink::rm
