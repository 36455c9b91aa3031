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

constexpr std::size_t kMaxLoggedBytes = 64;

// Printable ASCII as it is, every other byte as \xNN; at most kMaxLoggedBytes of the text.
std::string Escaped(const std::string &text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < kMaxLoggedBytes; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            out += static_cast<char>(byte);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        }
    }
    if (text.size() > kMaxLoggedBytes)
        out += "...";
    return out;
}

template <class T> void Keep(std::deque<T> &history, T item)
{
    if (history.size() == RmXmlEmulator::kMaxHistory)
        history.pop_front();
    history.push_back(std::move(item));
}

void AnswerInjected(const RmInjectedReply &reply, httplib::Response &response)
{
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
    m_model.userName = m_options.userName;
    m_model.password = m_options.password;
}

RmXmlEmulator::~RmXmlEmulator()
{
    Stop();
}

bool RmXmlEmulator::Start(uint16_t port)
{
    if (m_server)
        return false;
    // libxml2 sets up its globals once, before the serving threads use it.
    xmlInitParser();
    std::unique_ptr<httplib::Server> server;
    if (m_options.secure)
        server = std::make_unique<httplib::SSLServer>(m_options.certFile.c_str(), m_options.keyFile.c_str());
    else
        server = std::make_unique<httplib::Server>();
    if (!server->is_valid()) {
        Log("cannot load the TLS certificate or key");
        return false;
    }
    // Larger bodies are answered 413 before they reach the handler.
    server->set_payload_max_length(kMaxRequestBytes);
    server->Post("/Control", [this](const httplib::Request &request, httplib::Response &response) {
        Handle(request, response);
    });
    const auto notAllowed = [](const httplib::Request &, httplib::Response &response) {
        response.status = 405;
    };
    server->Get("/Control", notAllowed);
    server->Put("/Control", notAllowed);
    server->Delete("/Control", notAllowed);
    server->Patch("/Control", notAllowed);
    int bound = -1;
    if (port == 0)
        bound = server->bind_to_any_port(m_options.address);
    else if (server->bind_to_port(m_options.address, port))
        bound = port;
    if (bound <= 0) {
        Log("cannot listen on " + Escaped(m_options.address) + " port " + std::to_string(port));
        return false;
    }
    m_port = static_cast<uint16_t>(bound);
    m_server = std::move(server);
    m_listenEnded = false;
    m_thread = std::thread([this] {
        m_server->listen_after_bind();
        m_listenEnded = true;
    });
    // stop() only ends an accept loop that has begun.
    while (!m_server->is_running() && !m_listenEnded)
        std::this_thread::yield();
    Log(std::string(m_options.secure ? "HTTPS" : "HTTP") + " reader management on port " +
        std::to_string(m_port));
    return true;
}

uint16_t RmXmlEmulator::Port() const
{
    return m_port;
}

void RmXmlEmulator::Stop()
{
    if (!m_server)
        return;
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
}

void RmXmlEmulator::InjectReply(const std::string &command, RmInjectedReply reply, int times)
{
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
        Keep(m_log, line);
    }
    if (m_options.log)
        m_options.log(line);
}

void RmXmlEmulator::Handle(const httplib::Request &request, httplib::Response &response)
{
    std::string error;
    const std::optional<RmRequest> command = ReadRmRequest(request.body, error);
    std::string line;
    {
        std::lock_guard lock(m_mutex);
        Keep(m_bodies, request.body);
        line = "request " + std::to_string(++m_requestNumber) + ":";
        if (!command) {
            line += " refused (" + error + ")";
            response.set_content(WriteRmError(kRmResultFailed, kErrMalformedRequest, "Malformed request"),
                                 "text/xml");
        } else {
            for (const RmRequestCommand &each : command->commands) {
                ++m_counts[each.name];
                line += " " + Escaped(each.name);
            }
            if (command->session)
                line += " session=\"" + Escaped(*command->session) + "\"";
            auto injected = m_injections.end();
            for (const RmRequestCommand &each : command->commands)
                if (injected = m_injections.find(each.name); injected != m_injections.end())
                    break;
            if (injected != m_injections.end()) {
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
