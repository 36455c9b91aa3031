// The HTTP(S) server of the emulated CGI-family reader on cpp-httplib, with
// its records and injected replies (see the header).
#include "sim/rm/rm_cgi_emulator.h"

#include "sim/rm/rm_cgi_pages.h"

#include <httplib.h>

#include <cstdio>

namespace rfidlink::sim::rm {

namespace {

// Answers every GET through one handler, which names the page, records the request and replies
// from an injected page or else from the model. Handlers run on the server's threads while the
// owner injects pages and reads the history, so both sides take m_mutex. Log takes it as well and
// must be called after it is released.
constexpr std::size_t kMaxLoggedBytes = 256;

// The request target with the value of every "pswd" parameter replaced.
std::string Redacted(const std::string &target)
{
    std::string out = target;
    // A match counts only at the start of a parameter, so "xpswd=" is left alone. The value runs
    // to the next '&' or the end: "?oper=login&pswd=abc&x=1" becomes "?oper=login&pswd=***&x=1".
    // Target encodes an '&' inside a value as %26, so it cannot end the value early.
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
            // Unsigned, because a negative char would give a negative index into kHex. The byte
            // 0x2F ('/') has the halves 2 and 15 and becomes %2F.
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

} // namespace

RmCgiEmulator::RmCgiEmulator(RmCgiEmulatorOptions options) : m_options(std::move(options)) {}

RmCgiEmulator::~RmCgiEmulator()
{
    Stop();
}

bool RmCgiEmulator::Start(uint16_t port)
{
    std::string error;
    const bool started = m_http.Start(
        m_options, port,
        [this](httplib::Server &server) {
            server.Get(".*", [this](const httplib::Request &request, httplib::Response &response) {
                Handle(request, response);
            });
        },
        error);
    if (!started) {
        Log(error);
        return false;
    }
    Log(std::string(m_options.secure ? "HTTPS" : "HTTP") + " CGI reader management on port " +
        std::to_string(m_http.Port()));
    return true;
}

uint16_t RmCgiEmulator::Port() const
{
    return m_http.Port();
}

void RmCgiEmulator::Stop()
{
    m_http.Stop();
}

void RmCgiEmulator::InjectCode(const std::string &name, long code, int times)
{
    InjectPage(name, CgiCodePage(code), times);
}

// A second injection for the same name replaces the first with its remaining count; they do not
// queue. Zero or fewer times withdraws it.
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
        KeepRecent(m_log, line, kMaxHistory);
    }
    // Called with the mutex released, so the callback may itself read LogLines or Requests. It
    // runs on whichever thread logged the line, which for requests is a server thread.
    if (m_options.log)
        m_options.log(line);
}

void RmCgiEmulator::Handle(const httplib::Request &request, httplib::Response &response)
{
    CgiParams params;
    for (const auto &[key, value] : request.params)
        params.emplace(key, value);
    // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole path is the name.
    std::string name = request.path.substr(request.path.rfind('/') + 1);
    if (const auto oper = params.find("oper"); oper != params.end())
        name = oper->second;
    const std::string target = Target(request);
    std::string line = "GET " + EscapedForLog(Redacted(target), kMaxLoggedBytes);
    {
        // One lock covers the records, the injection count and the model, so Requests and
        // PageNames stay in step and two simultaneous requests cannot both use up the last
        // injected reply.
        std::lock_guard lock(m_mutex);
        KeepRecent(m_requests, target, kMaxHistory);
        KeepRecent(m_names, name, kMaxHistory);
        if (auto injected = m_injections.find(name); injected != m_injections.end()) {
            response.set_content(injected->second.first, "text/html");
            line += " -> injected reply";
            // With times 2 the first request leaves 1 and the second reaches 0 and erases the
            // entry, so the third gets the model's page. The page is copied into the response
            // before the entry goes.
            if (--injected->second.second <= 0)
                m_injections.erase(injected);
        } else {
            response.set_content(ServeCgiPage(m_model, request.path, params), "text/html");
        }
    }
    Log(line);
}

} // namespace rfidlink::sim::rm
