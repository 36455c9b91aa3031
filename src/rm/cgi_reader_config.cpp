// The CGI family's reader configuration: the antenna mode and the read points.
//
// The reader refuses configuration changes while LLRP runs, so a change
// switches LLRP off and commits that, makes the change and saves it, then
// switches LLRP on again and commits that; the first failing step ends the
// operation with its text. What a change names (the reader, the read point)
// is looked up before LLRP is touched, so a change refused for what the
// pages show leaves the reader as it was. Those names go back to the reader
// whole or not at all: a cut name would change another reader or read point,
// or none.
//
// Pages the reader shows:
//   commPage         "LLRP is Running" (or "LLRP will be deactivated on commit") while LLRP runs
//   editReaderPage   an <input ... name="singlePort" ...> tag, "checked" when mono-static
//   emitDevTree      "reader=<name>", and one "rport=<n>" per read point
//   read point page  "class=<class>" and "name=<name>", the name inside <STRIKE> when disabled
#include "rm/cgi_handler.h"

#include "rm/cgi_page_text.h"

#include <set>

namespace rfidlink::rm {

namespace {

constexpr const char *kSetAntennaMode = "CProxyCommandHandlerZQ::SetAntennaMode";
constexpr const char *kEnableReadPoint = "CProxyCommandHandlerZQ::EnableReadPoint";
// Read points counted on the device tree.
constexpr std::size_t kMaxReadPoints = 64;
// Characters searched around "singlePort" for its tag's ends.
constexpr std::size_t kMaxTagLength = 256;

// The number is written as plain decimal digits, so it needs no URL-encoding.
std::string ReadPointPage(uint32_t readPoint)
{
    return "/cgi-bin/readPointPage?rport=" + std::to_string(readPoint);
}

// The <input> tag holding "singlePort"; empty when the page has none.
std::string_view SinglePortTag(std::string_view page)
{
    // The result is empty only when the word is missing: once found, the view holds at least
    // "singlePort" itself. The callers rely on this to tell that the reader lacks the setting.
    const std::size_t at = page.find("singlePort");
    if (at == std::string_view::npos)
        return {};
    // The comparison avoids an unsigned underflow near the page's start: a position of 100 gives
    // 0, and 1000 gives 744.
    const std::size_t searchFrom = at > kMaxTagLength ? at - kMaxTagLength : 0;
    const std::size_t open = page.rfind('<', at);
    // A '<' before the window is too far away to belong to this tag. With the word at 1000, a '<'
    // at 980 starts the view there, while one at 700 is ignored and the view starts at 1000.
    const std::size_t begin = (open == std::string_view::npos || open < searchFrom) ? at : open;
    std::size_t end = page.find('>', at);
    if (end == std::string_view::npos || end - at > kMaxTagLength)
        end = std::min(page.size(), at + kMaxTagLength);
    return page.substr(begin, end - begin);
}

// The read point numbers the device tree lists.
std::set<uint32_t> ListedReadPoints(std::string_view tree)
{
    std::set<uint32_t> points;
    std::size_t from = 0;
    while (points.size() < kMaxReadPoints) {
        const std::optional<std::string_view> token = CgiTokenAfter(tree, "rport=", from);
        if (!token)
            break;
        from = tree.find("rport=", from) + 6;
        uint32_t number = 0;
        std::size_t digits = 0;
        for (char c : *token) {
            if (c < '0' || c > '9' || ++digits > 5)
                break;
            number = number * 10 + static_cast<uint32_t>(c - '0');
        }
        if (digits > 0 && digits <= 5)
            points.insert(number);
    }
    return points;
}

// Views into the read point's page, whole.
struct ReadPointView {
    std::string_view className;
    std::string_view name;
    bool disabled = false;
};

std::optional<ReadPointView> ReadPointFrom(std::string_view page)
{
    ReadPointView view;
    const std::optional<std::string_view> className = CgiTokenAfter(page, "class=");
    const std::optional<std::string_view> name = CgiValueAfter(page, "name=");
    if (!className || !name)
        return std::nullopt;
    view.className = *className;
    view.name = *name;
    const std::size_t at = page.find("name=") + 5;
    const std::string_view after = page.substr(at, 16);
    view.disabled =
        after.find("<STRIKE>") != std::string_view::npos || after.find("<strike>") != std::string_view::npos;
    return view;
}

} // namespace

// `active` is written only on success; on a failure it keeps the caller's value.
RFID_STATUS CProxyCommandHandlerZQ::ReadLlrpActive(bool &active)
{
    const CgiReply reply = ProcessRequest("/cgi-bin/commPage");
    if (reply.status != RFID_API_SUCCESS)
        return reply.status;
    // A deactivation that still waits for its commit counts as active, because LLRP has not
    // stopped yet.
    active = reply.text.find("LLRP is Running") != std::string::npos ||
             reply.text.find("LLRP will be deactivated on commit") != std::string::npos;
    return RFID_API_SUCCESS;
}

RFID_STATUS CProxyCommandHandlerZQ::SaveConfig(const char *function, const char *failure)
{
    const RFID_STATUS status = ProcessRequest("/cgi-bin/coreProxy?oper=saveConfigFile").status;
    // ProcessRequest has already recorded the cause. Fail adds which step of the operation broke
    // off and passes the status on unchanged.
    return status == RFID_API_SUCCESS ? status : Fail(status, function, failure);
}

RFID_STATUS CProxyCommandHandlerZQ::ToggleLlrp(const char *function, const char *failToggle,
                                               const char *failCommit)
{
    // The same request switches LLRP off and on, depending on its present state. Callers therefore
    // ask ReadLlrpActive first, since a call while LLRP is off would start it.
    if (RFID_STATUS status = ProcessRequest("/cgi-bin/consoleProxy?oper=activateLlrp").status;
        status != RFID_API_SUCCESS)
        return Fail(status, function, failToggle);
    // The switch takes effect with the commit, so each toggle is followed by its own save.
    return SaveConfig(function, failCommit);
}

RFID_STATUS CProxyCommandHandlerZQ::SetAntennaMode(uint32_t mode)
{
    if (mode > 1)
        return Fail(RFID_API_PARAM_ERROR, kSetAntennaMode, "Antenna mode must be 0 or 1");
    const CgiReply edit = ProcessRequest("/cgi-bin/editReaderPage");
    if (edit.status != RFID_API_SUCCESS)
        return edit.status;
    if (SinglePortTag(edit.text).empty())
        return Fail(RFID_API_FEATURE_NOT_SUPPORTED, kSetAntennaMode,
                    "The reader has no antenna mode setting");
    const CgiReply tree = ProcessRequest("/cgi-bin/coreProxy?oper=emitDevTree");
    if (tree.status != RFID_API_SUCCESS)
        return tree.status;
    const std::optional<std::string_view> reader = CgiValueAfter(tree.text, "reader=");
    if (!reader)
        return Fail(RFID_API_RM_COMMAND_FAILED, kSetAntennaMode, "The reader's name cannot be read");
    std::string name;
    if (RFID_STATUS status = SendBackWhole(kSetAntennaMode, "The reader's name", *reader, name);
        status != RFID_API_SUCCESS)
        return status;

    bool llrpActive = false;
    if (RFID_STATUS status = ReadLlrpActive(llrpActive); status != RFID_API_SUCCESS)
        return status;
    if (llrpActive)
        if (RFID_STATUS status = ToggleLlrp(kSetAntennaMode, "LLRP cannot be deactivated",
                                            "LLRP deactivation cannot be committed");
            status != RFID_API_SUCCESS)
            return status;
    // A single port for both directions is the mono-static mode (0).
    const std::string change = "/cgi-bin/coreProxy?oper=modReader&oldname=" + name + "&name=" + name +
                               "&singlePort=" + (mode == 0 ? "1" : "0");
    if (RFID_STATUS status = ProcessRequest(change).status; status != RFID_API_SUCCESS)
        return Fail(status, kSetAntennaMode, "Antenna mode cannot be changed");
    if (RFID_STATUS status = SaveConfig(kSetAntennaMode, "Set Antenna Mode changes cannot be committed");
        status != RFID_API_SUCCESS)
        return status;
    if (llrpActive)
        return ToggleLlrp(kSetAntennaMode, "LLRP cannot be activated", "LLRP activation cannot be committed");
    return RFID_API_SUCCESS;
}

// Reading needs no LLRP switch, and `mode` is written only on success.
RFID_STATUS CProxyCommandHandlerZQ::GetAntennaMode(uint32_t &mode)
{
    const CgiReply edit = ProcessRequest("/cgi-bin/editReaderPage");
    if (edit.status != RFID_API_SUCCESS)
        return edit.status;
    const std::string_view tag = SinglePortTag(edit.text);
    if (tag.empty())
        return Fail(RFID_API_FEATURE_NOT_SUPPORTED, "CProxyCommandHandlerZQ::GetAntennaMode",
                    "The reader has no antenna mode setting");
    // Only the one tag is searched, so another checked box on the page does not count. The mapping
    // matches SetAntennaMode, which sends singlePort=1 for mode 0.
    mode = tag.find("checked") != std::string_view::npos ? 0 : 1;
    return RFID_API_SUCCESS;
}

RFID_STATUS CProxyCommandHandlerZQ::EnableReadPoint(uint32_t readPoint, bool enable)
{
    const CgiReply tree = ProcessRequest("/cgi-bin/coreProxy?oper=emitDevTree");
    if (tree.status != RFID_API_SUCCESS)
        return tree.status;
    if (ListedReadPoints(tree.text).count(readPoint) == 0) {
        m_errors.SetError(RFID_API_PARAM_OUT_OF_RANGE,
                          RFIDLINK_SITE("CProxyCommandHandlerZQ::EnableReadPoint"),
                          "AntennaID - %u is out of range", readPoint);
        return RFID_API_PARAM_OUT_OF_RANGE;
    }
    const CgiReply page = ProcessRequest(ReadPointPage(readPoint));
    if (page.status != RFID_API_SUCCESS)
        return page.status;
    const std::optional<ReadPointView> view = ReadPointFrom(page.text);
    if (!view)
        return Fail(RFID_API_RM_COMMAND_FAILED, kEnableReadPoint, "The read point's page cannot be read");
    std::string className;
    std::string name;
    if (RFID_STATUS status =
            SendBackWhole(kEnableReadPoint, "The read point's class", view->className, className);
        status != RFID_API_SUCCESS)
        return status;
    if (RFID_STATUS status = SendBackWhole(kEnableReadPoint, "The read point's name", view->name, name);
        status != RFID_API_SUCCESS)
        return status;

    bool llrpActive = false;
    if (RFID_STATUS status = ReadLlrpActive(llrpActive); status != RFID_API_SUCCESS)
        return status;
    if (llrpActive)
        if (RFID_STATUS status = ToggleLlrp(kEnableReadPoint, "LLRP cannot be deactivated",
                                            "LLRP deactivation cannot be committed");
            status != RFID_API_SUCCESS)
            return status;
    const std::string change = "/cgi-bin/consoleProxy?oper=modReadPoint&class=" + className +
                               "&oldname=" + name + "&name=" + name +
                               "&desc=&attr=Area&disable=" + (enable ? "0" : "1");
    if (RFID_STATUS status = ProcessRequest(change).status; status != RFID_API_SUCCESS)
        return Fail(status, kEnableReadPoint, "Read point cannot be changed");
    if (RFID_STATUS status = SaveConfig(kEnableReadPoint, "Read point changes cannot be committed");
        status != RFID_API_SUCCESS)
        return status;
    if (llrpActive)
        return ToggleLlrp(kEnableReadPoint, "LLRP cannot be activated",
                          "LLRP activation cannot be committed");
    return RFID_API_SUCCESS;
}

RFID_STATUS CProxyCommandHandlerZQ::GetReadPointStatus(uint32_t readPoint, BOOLEAN &enabled)
{
    const CgiReply page = ProcessRequest(ReadPointPage(readPoint));
    if (page.status != RFID_API_SUCCESS)
        return page.status;
    const std::optional<ReadPointView> view = ReadPointFrom(page.text);
    // The device tree is not consulted here, so a page without a class or name is taken to mean
    // that the number does not exist. EnableReadPoint reports the same page differently because it
    // has checked the number first.
    if (!view) {
        m_errors.SetError(RFID_API_PARAM_OUT_OF_RANGE,
                          RFIDLINK_SITE("CProxyCommandHandlerZQ::GetReadPointStatus"),
                          "AntennaID - %u is out of range", readPoint);
        return RFID_API_PARAM_OUT_OF_RANGE;
    }
    enabled = view->disabled ? FALSE : TRUE;
    return RFID_API_SUCCESS;
}

} // namespace rfidlink::rm
