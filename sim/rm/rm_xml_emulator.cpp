// The HTTP(S) server of the emulated reader on cpp-httplib, with its records
// and injected replies (see the header).
#include "sim/rm/rm_xml_emulator.h"

#include "sim/rm/rm_xml_commands.h"
#include "sim/rm/rm_xml_reply_writer.h"
#include "sim/rm/rm_xml_request_reader.h"

#include <httplib.h>
#include <libxml/parser.h>

#include <cstdio>
#include <optional>

namespace rfidlink::sim::rm {

namespace {

// Serves posted command documents from one shared model and records what arrives. Each POST is
// parsed, then, under one mutex, stored, counted and answered by a malformed-request error, an
// injected reply or a run against the model. The log line is built under that mutex but written
// after its release, because Log takes the same non-recursive mutex itself.
constexpr std::size_t kMaxLoggedBytes = 64;

// The HTTP status applies to every variant, so an empty or non-XML body can also carry an error
// status. When both flags are set, empty wins over notXml.
void AnswerInjected(const RmInjectedReply &reply, httplib::Response &response)
{
    response.status = reply.httpStatus;
    if (reply.httpStatus >= 300 && reply.httpStatus <= 399)
        response.set_header("Location", "/login.html");
    if (reply.empty)
        response.set_content("", "text/xml");
    else if (reply.notXml)
        response.set_content("not xml", "text/plain");
    else
        response.set_content(WriteRmError(reply.resultCode, reply.customErrorCode, reply.description),
                             "text/xml");
}

} // namespace

RmXmlEmulator::RmXmlEmulator(RmXmlEmulatorOptions options) : m_options(std::move(options))
{
    // Reads from m_options, since the parameter has already been moved from.
    m_model.userName = m_options.userName;
    m_model.password = m_options.password;
}

RmXmlEmulator::~RmXmlEmulator()
{
    // The route handlers capture this, so serving has to end before the members they use are
    // destroyed.
    Stop();
}

bool RmXmlEmulator::Start(uint16_t port)
{
    if (m_http.Running())
        return false;
    // libxml2 sets up its globals once, before the serving threads use it.
    xmlInitParser();
    const auto routes = [this](httplib::Server &server) {
        // Larger bodies are answered 413 before they reach the handler.
        server.set_payload_max_length(kMaxRequestBytes);
        server.Post("/Control", [this](const httplib::Request &request, httplib::Response &response) {
            Handle(request, response);
        });
        const auto notAllowed = [](const httplib::Request &, httplib::Response &response) {
            response.status = 405;
        };
        server.Get("/Control", notAllowed);
        server.Put("/Control", notAllowed);
        server.Delete("/Control", notAllowed);
        server.Patch("/Control", notAllowed);
    };
    std::string error;
    if (!m_http.Start(m_options, port, routes, error)) {
        Log(error);
        return false;
    }
    Log(std::string(m_options.secure ? "HTTPS" : "HTTP") + " reader management on port " +
        std::to_string(m_http.Port()));
    return true;
}

uint16_t RmXmlEmulator::Port() const
{
    return m_http.Port();
}

void RmXmlEmulator::Stop()
{
    m_http.Stop();
}

void RmXmlEmulator::InjectReply(const std::string &command, RmInjectedReply reply, int times)
{
    // A new injection replaces an earlier one for the same command along with its remaining count;
    // the two do not add up. Zero or negative times cancels it.
    std::lock_guard lock(m_mutex);
    if (times <= 0)
        m_injections.erase(command);
    else
        m_injections[command] = Injection{std::move(reply), times};
}

std::vector<std::string> RmXmlEmulator::RequestBodies() const
{
    std::lock_guard lock(m_mutex);
    return {m_bodies.begin(), m_bodies.end()};
}

std::vector<std::string> RmXmlEmulator::LogLines() const
{
    std::lock_guard lock(m_mutex);
    return {m_log.begin(), m_log.end()};
}

std::map<std::string, int> RmXmlEmulator::CommandCounts() const
{
    std::lock_guard lock(m_mutex);
    return m_counts;
}

void RmXmlEmulator::Log(const std::string &line)
{
    {
        std::lock_guard lock(m_mutex);
        KeepRecent(m_log, line, kMaxHistory);
    }
    // Called with the mutex released, so the callback may itself call LogLines or WithModel
    // without deadlocking.
    if (m_options.log)
        m_options.log(line);
}

void RmXmlEmulator::Handle(const httplib::Request &request, httplib::Response &response)
{
    std::string error;
    const std::optional<RmRequest> command = ReadRmRequest(request.body, error);
    std::string line;
    {
        // Held until the reply is complete, so concurrent requests change the model one at a time
        // and the stored bodies follow the request numbers.
        std::lock_guard lock(m_mutex);
        KeepRecent(m_bodies, request.body, kMaxHistory);
        line = "request " + std::to_string(++m_requestNumber) + ":";
        if (!command) {
            line += " refused (" + error + ")";
            response.set_content(WriteRmError(kRmResultFailed, kErrMalformedRequest, "Malformed request"),
                                 "text/xml");
        } else {
            for (const RmRequestCommand &each : command->commands) {
                // Counts what was received, so commands answered by an injection or failing in the
                // run are included, and a command repeated in one request counts each time.
                ++m_counts[each.name];
                line += " " + EscapedForLog(each.name, kMaxLoggedBytes);
            }
            if (command->session)
                line += " session=\"" + EscapedForLog(*command->session, kMaxLoggedBytes) + "\"";
            auto injected = m_injections.end();
            // The first command in document order that has an injection decides the reply to the
            // whole request. None of its commands run, and injections for later commands keep
            // their counts.
            for (const RmRequestCommand &each : command->commands)
                if (injected = m_injections.find(each.name); injected != m_injections.end())
                    break;
            if (injected != m_injections.end()) {
                // The reply is read from the map entry, so it must be used before the erase below.
                // With times = 2, the first request leaves 1 and the second reaches 0 and removes
                // the entry.
                AnswerInjected(injected->second.reply, response);
                line += " -> injected reply";
                if (--injected->second.remaining <= 0)
                    m_injections.erase(injected);
            } else {
                const RmRunResult result = RunRmRequest(
                    m_model, *command, RmCommandSettings{m_options.ftpRoot, m_options.progressStep});
                response.set_content(result.body, "text/xml");
                line += result.customErrorCode == 0 ? std::string(" -> ok")
                                                    : " -> error " + std::to_string(result.customErrorCode);
            }
        }
    }
    Log(line);
}

} // namespace rfidlink::sim::rm
