// Login, logout, restart and the configuration save of the emulated reader.
#include "sim/rm/rm_xml_commands.h"

#include <algorithm>
#include <array>

namespace rfidlink::sim::rm {

namespace {

// Opens and closes login sessions and counts restarts and saves in the model. A login checks the
// credentials, then needs either an empty session list or forceLogin, and clears the list before
// adding its own, so it leaves exactly one session; logout removes the request's session and a
// restart removes them all.
RmOutcome DoLogin(const RmCommandContext &c)
{
    const std::string *user = c.command.Argument("username");
    const std::string *password = c.command.Argument("password");
    if (user == nullptr || password == nullptr || *user != c.model.userName || *password != c.model.password)
        return RmOutcome::Fail(kErrBadLogin, "Invalid user name or password");
    const std::string *force = c.command.Argument("forceLogin");
    if (!c.model.sessions.empty() && (force == nullptr || *force != "true"))
        return RmOutcome::Fail(kErrSessionActive, "Another session is active");
    // A forced login ends the sessions open before it.
    c.model.sessions.clear();
    // The counter rises before use and is not reset here, so numbers do not repeat after a logout:
    // a count of 0 gives SID1000001, the next login SID1000002.
    std::string session = "SID" + std::to_string(1000000 + ++c.model.sessionsIssued);
    c.model.sessions.push_back(session);
    return RmOutcome::Ok({Value("sessionID", std::move(session))});
}

RmOutcome DoLogout(const RmCommandContext &c)
{
    auto &sessions = c.model.sessions;
    // A request without a session, or with one no longer listed, still gets a success reply.
    if (c.request.session)
        sessions.erase(std::remove(sessions.begin(), sessions.end(), *c.request.session), sessions.end());
    return RmOutcome::Ok();
}

RmOutcome ShutDown(const RmCommandContext &c)
{
    const std::string *restart = c.command.Argument("restartNeeded");
    // A missing argument is recorded as an empty text and does not stop the restart.
    c.model.lastRestartNeeded = restart != nullptr ? BoundedText(*restart, kMaxNameBytes) : std::string();
    ++c.model.restartCount;
    c.model.sessions.clear();
    return RmOutcome::Ok();
}

RmOutcome SaveConfigChanges(const RmCommandContext &c)
{
    ++c.model.saveCount;
    return RmOutcome::Ok();
}

constexpr std::array kCommands = {
    RmCommandEntry{"doLogin", false, DoLogin},
    RmCommandEntry{"doLogout", true, DoLogout},
    RmCommandEntry{"shutDown", true, ShutDown},
    RmCommandEntry{"saveConfigChanges", true, SaveConfigChanges},
};

} // namespace

std::span<const RmCommandEntry> SessionCommands()
{
    return kCommands;
}

} // namespace rfidlink::sim::rm
