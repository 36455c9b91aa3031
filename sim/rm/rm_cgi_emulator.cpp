// The HTTP(S) server of the emulated CGI-family reader on cpp-httplib, with
// its records and injected replies (see the header).
#include "sim/rm/rm_cgi_emulator.h"

#include "sim/rm/rm_cgi_pages.h"

#include <httplib.h>

#include <cstdio>

namespace rfidlink::sim::rm {

namespace {

constexpr std::size_t kMaxLoggedBytes = 256;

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

// The request target with the value of every "pswd" parameter replaced.
std::string Redacted(const std::string &target)
{
    std::string out = target;
    for (std::size_t at = out.find("pswd="); at != std::string::npos; at = out.find("pswd=", at + 5)) {
        if (at != 0 && out[at - 1] != '?' && out[at - 1] != '&')
            continue;
        const std::size_t end = out.find('&', at);
        out.replace(at + 5, (end == std::string::npos ? out.size() : end) - (at + 5), "***");
    }
    return out;
}

// The path and the query rebuilt from the decoded parameters (ordered by
// name), every value URL-encoded again.
std::string Target(const httplib::Request &request)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string target = request.path;
    char separator = '?';
    for (const auto &[key, value] : request.params) {
        target += separator;
        target += key + "=";
        for (char c : value) {
            const auto byte = static_cast<unsigned char>(c);
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                c == '.' || c == '_' || c == '~') {
                target += c;
            } else {
                target += '%';
                target += kHex[byte >> 4];
                target += kHex[byte & 0x0F];
            }
        }
        separator = '&';
    }
    return target;
}

template <class T> void Keep(std::deque<T> &history, T item)
{
    if (history.size() == RmCgiEmulator::kMaxHistory)
        history.pop_front();
    history.push_back(std::move(item));
}

} // namespace

RmCgiEmulator::RmCgiEmulator(RmCgiEmulatorOptions options) : m_options(std::move(options)) {}

RmCgiEmulator::~RmCgiEmulator()
{
    Stop();
}

bool RmCgiEmulator::Start(uint16_t port)
{
    if (m_server)
        return false;
    std::unique_ptr<httplib::Server> server;
    if (m_options.secure)
        server = std::make_unique<httplib::SSLServer>(m_options.certFile.c_str(), m_options.keyFile.c_str());
    else
        server = std::make_unique<httplib::Server>();
    if (!server->is_valid()) {
        Log("cannot load the TLS certificate or key");
        return false;
    }
    server->Get(".*", [this](const httplib::Request &request, httplib::Response &response) {
        Handle(request, response);
    });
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
    Log(std::string(m_options.secure ? "HTTPS" : "HTTP") + " CGI reader management on port " +
        std::to_string(m_port));
    return true;
}

uint16_t RmCgiEmulator::Port() const
{
    return m_port;
}

void RmCgiEmulator::Stop()
{
    if (!m_server)
        return;
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
}

void RmCgiEmulator::InjectCode(const std::string &name, long code, int times)
{
    InjectPage(name, CgiCodePage(code), times);
}

void RmCgiEmulator::InjectPage(const std::string &name, std::string page, int times)
{
    std::lock_guard lock(m_mutex);
    if (times <= 0)
        m_injections.erase(name);
    else
        m_injections[name] = {std::move(page), times};
}

std::vector<std::string> RmCgiEmulator::Requests() const
{
    std::lock_guard lock(m_mutex);
    return {m_requests.begin(), m_requests.end()};
}

std::vector<std::string> RmCgiEmulator::PageNames() const
{
    std::lock_guard lock(m_mutex);
    return {m_names.begin(), m_names.end()};
}

std::vector<std::string> RmCgiEmulator::LogLines() const
{
    std::lock_guard lock(m_mutex);
    return {m_log.begin(), m_log.end()};
}

void RmCgiEmulator::Log(const std::string &line)
{
    {
        std::lock_guard lock(m_mutex);
        Keep(m_log, line);
    }
    if (m_options.log)
        m_options.log(line);
}

void RmCgiEmulator::Handle(const httplib::Request &request, httplib::Response &response)
{
    CgiParams params;
    for (const auto &[key, value] : request.params)
        params.emplace(key, value);
    std::string name = request.path.substr(request.path.rfind('/') + 1);
    if (const auto oper = params.find("oper"); oper != params.end())
        name = oper->second;
    const std::string target = Target(request);
    std::string line = "GET " + Escaped(Redacted(target));
    {
        std::lock_guard lock(m_mutex);
        Keep(m_requests, target);
        Keep(m_names, name);
        if (auto injected = m_injections.find(name); injected != m_injections.end()) {
            response.set_content(injected->second.first, "text/html");
            line += " -> injected reply";
            if (--injected->second.second <= 0)
                m_injections.erase(injected);
        } else {
            response.set_content(ServeCgiPage(m_model, request.path, params), "text/html");
        }
    }
    Log(line);
}

} // namespace rfidlink::sim::rm
