// The emulated CGI-family reader's pages (see rm_cgi_pages.h).
//
// Layouts: labelled values as table rows ("<td>Label</td><td>value</td>"),
// the device tree and read point pages as "key=value" lines, the update
// status page as plain lines inside <pre>. Reply codes "err=<n>": 17 for a
// bad login, 3009 for a committed save, 119 for a restart, 113 for a missing
// reader or read point, 404 for an unknown page.
#include "sim/rm/rm_cgi_pages.h"

#include <algorithm>

namespace rfidlink::sim::rm {

namespace {

// Answers the emulated reader's management requests by turning a path and its decoded parameters
// into HTML text, reading and changing the caller's CgiModel on the way. ServeCgiPage picks a
// handler by exact path; the proxy handlers then choose an action by the "oper" parameter, and an
// unmatched path or "oper" gets the unknown-page code. No state is kept outside the model, so
// effects carry from one request to the next only through it: OSUpdate arms the update record, and
// each later successful login consumes one of its status pages until they run out.
constexpr long kBadLogin = 17;
constexpr long kCommitted = 3009;
constexpr long kReinitialising = 119;
constexpr long kNoSuchItem = 113;
constexpr long kUnknownPage = 404;

// A missing parameter and an empty one both come back as an empty string, so callers cannot tell
// them apart and a comparison with a fixed value simply fails.
std::string Param(const CgiParams &params, const std::string &name)
{
    const auto found = params.find(name);
    return found == params.end() ? std::string() : found->second;
}

std::string Page(const std::string &body)
{
    return "<html><body>\n" + body + "</body></html>\n";
}

// An empty value drops the whole row, label included, which is how a blank version text in the
// model disappears from its page.
std::string Row(const std::string &label, const std::string &value)
{
    return value.empty() ? std::string() : "<tr><td>" + label + "</td><td>" + value + "</td></tr>\n";
}

// Built without Page because the redirect needs a head element; the zero-second refresh leads to
// the mainPage path that ServeCgiPage answers.
std::string MainPage()
{
    return "<html><head><meta http-equiv=\"refresh\" content=\"0;url=/cgi-bin/mainPage\"></head>"
           "<body><a href=\"/cgi-bin/mainPage\">Continue</a></body></html>\n";
}

std::string Login(CgiModel &model, const CgiParams &params)
{
    const auto account = model.accounts.find(Param(params, "name"));
    // The end() test must come first, since the password is read through the iterator. A refused
    // login returns here and so uses up no update page.
    if (account == model.accounts.end() || account->second != Param(params, "pswd"))
        return CgiCodePage(kBadLogin);
    CgiModel::Update &update = model.update;
    if (update.active && update.next < update.statusPages.size()) {
        std::string page = update.statusPages[update.next++];
        // Read after next has moved on, so the login that shows the last page also ends the
        // update. With the four default pages, logins one to four show them, the fourth clears
        // active, and the fifth gets the main page.
        update.active = update.next < update.statusPages.size();
        return page;
    }
    // Also ends an update that was set active with no page left to show.
    update.active = false;
    return MainPage();
}

std::string LoginProxy(CgiModel &model, const CgiParams &params)
{
    const std::string oper = Param(params, "oper");
    if (oper == "login")
        return Login(model, params);
    if (oper == "logout") {
        ++model.logoutCount;
        return Page("<p>Logged out</p>\n");
    }
    if (oper == "shutdown") {
        ++model.restartCount;
        return CgiCodePage(kReinitialising);
    }
    return CgiCodePage(kUnknownPage);
}

std::string DevTree(const CgiModel &model)
{
    std::string body = "<p>reader=" + model.readerName + "</p>\n<ul>\n";
    // The links count from 1 while the vector counts from 0; ReadPointPage subtracts the 1 again,
    // so both must change together.
    for (std::size_t i = 0; i < model.readPoints.size(); ++i)
        body += "<li><a href=\"/cgi-bin/readPointPage?rport=" + std::to_string(i + 1) + "\">" +
                model.readPoints[i].name + "</a></li>\n";
    return Page(body + "</ul>\n");
}

std::string CoreProxy(CgiModel &model, const CgiParams &params)
{
    const std::string oper = Param(params, "oper");
    if (oper == "emitVersionInfo")
        return Page("<table>\n" + Row("FPGA Version:", model.fpgaVersion) +
                    Row("DSP Version:", model.dspVersion) + Row("Application", model.applicationVersion) +
                    Row("Platform", model.platformVersion) + Row("ReaderConfig", model.readerConfigVersion) +
                    "</table>\n");
    if (oper == "emitDeviceStatus")
        return Page("<table>\n" + Row("Up Time", model.upTime) +
                    Row("Memory Usage", std::to_string(model.memoryUsedKb) + " KB used of " +
                                            std::to_string(model.memoryTotalKb) + " KB") +
                    "</table>\n");
    if (oper == "saveConfigFile") {
        ++model.saveCount;
        return CgiCodePage(kCommitted);
    }
    if (oper == "emitDevTree")
        return DevTree(model);
    if (oper == "modReader") {
        // The request must quote the current name. After a rename the next request has to send the
        // new name as "oldname".
        if (Param(params, "oldname") != model.readerName)
            return CgiCodePage(kNoSuchItem);
        model.readerName = Param(params, "name");
        // A browser leaves an unchecked box out of the request, so a missing parameter means false
        // here.
        model.singlePort = Param(params, "singlePort") == "1";
        return Page("<p>Reader changed</p>\n");
    }
    if (oper == "OSUpdate") {
        CgiModel::Update &update = model.update;
        update.server = Param(params, "server");
        update.user = Param(params, "user");
        update.password = Param(params, "pswd");
        ++update.startCount;
        // Pages already in the model are kept, so a test can supply its own sequence, and a later
        // update replays the same list from the start because next is rewound below.
        if (update.statusPages.empty())
            update.statusPages = CgiDefaultUpdatePages();
        update.next = 0;
        update.active = true;
        return Page("<p>Update started</p>\n");
    }
    return CgiCodePage(kUnknownPage);
}

std::string ConsoleProxy(CgiModel &model, const CgiParams &params)
{
    const std::string oper = Param(params, "oper");
    if (oper == "activateLlrp") {
        // A toggle, not a set: the same request sent twice restores the first state. The reply
        // words the state after the change.
        model.llrpRunning = !model.llrpRunning;
        return Page(model.llrpRunning ? "<p>LLRP will be activated on commit</p>\n"
                                      : "<p>LLRP will be deactivated on commit</p>\n");
    }
    if (oper == "modReadPoint") {
        const auto point =
            std::find_if(model.readPoints.begin(), model.readPoints.end(), [&](const CgiReadPoint &p) {
                // Name and class must both match; if several points share both, the first one is
                // changed.
                return p.name == Param(params, "oldname") && p.className == Param(params, "class");
            });
        if (point == model.readPoints.end())
            return CgiCodePage(kNoSuchItem);
        point->name = Param(params, "name");
        // Only the exact text "0" enables the point; a missing "disable" parameter disables it.
        point->enabled = Param(params, "disable") == "0";
        return Page("<p>Read point changed</p>\n");
    }
    return CgiCodePage(kUnknownPage);
}

std::string ReadPointPage(const CgiModel &model, const CgiParams &params)
{
    const std::string port = Param(params, "rport");
    std::size_t index = 0;
    // Keeps std::stoul from throwing: all_of accepts an empty text, hence the separate test, and
    // three digits cannot overflow.
    if (port.empty() || port.size() > 3 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return Page("<p>No such read point</p>\n");
    index = std::stoul(port);
    // Zero must be refused before the subtraction below, where it would wrap around. With four
    // read points, 1 to 4 pass and 4 selects element 3.
    if (index == 0 || index > model.readPoints.size())
        return Page("<p>No such read point</p>\n");
    const CgiReadPoint &point = model.readPoints[index - 1];
    // The strike-through markup is the only sign on this page that a point is disabled.
    const std::string name = point.enabled ? point.name : "<STRIKE>" + point.name + "</STRIKE>";
    return Page("<p>rport=" + port + "</p>\n<p>class=" + point.className + "</p>\n<p>name=" + name +
                "</p>\n");
}

std::string EditReaderPage(const CgiModel &model)
{
    std::string form = "<form action=\"/cgi-bin/coreProxy\">\n<input type=\"text\" name=\"name\" value=\"" +
                       model.readerName + "\">\n";
    // The box's value "1" is the text that modReader compares with, so the two must stay equal.
    if (model.hasSinglePort)
        form += std::string("<input type=\"checkbox\" name=\"singlePort\" value=\"1\"") +
                (model.singlePort ? " checked" : "") + ">\n";
    return Page(form + "</form>\n");
}

} // namespace

std::string CgiCodePage(long code)
{
    return Page("<p>err=" + std::to_string(code) + "</p>\n");
}

std::string ServeCgiPage(CgiModel &model, const std::string &path, const CgiParams &params)
{
    if (path == "/cgi-bin/loginProxy")
        return LoginProxy(model, params);
    if (path == "/cgi-bin/coreProxy")
        return CoreProxy(model, params);
    if (path == "/cgi-bin/consoleProxy")
        return ConsoleProxy(model, params);
    if (path == "/cgi-bin/commPage")
        return Page(model.llrpRunning ? "<p>LLRP is Running</p>\n" : "<p>LLRP is Stopped</p>\n");
    if (path == "/cgi-bin/editReaderPage")
        return EditReaderPage(model);
    if (path == "/cgi-bin/readPointPage")
        return ReadPointPage(model, params);
    if (path == "/cgi-bin/mainPage")
        return Page("<h1>" + model.readerName + "</h1>\n");
    return CgiCodePage(kUnknownPage);
}

std::string CgiDownloadPage(const std::vector<CgiUpdateFile> &files)
{
    std::string text = "<h2>Downloading</h2>\n<pre>\n";
    for (const CgiUpdateFile &file : files)
        text += "Allocating " + file.name + " " + std::to_string(file.size) + " bytes\n";
    text += "Updating Flash Memory:\n";
    // Tests whether a percentage is present, not its value: a file at 0 still gets a "0%" line,
    // while one without a percentage gets none.
    for (const CgiUpdateFile &file : files)
        if (file.writing)
            text += "Writing " + file.name + " " + std::to_string(*file.writing) + "%\n";
    return Page(text + "</pre>\n");
}

std::string CgiRebootingPage()
{
    return Page("<h2>Rebooting</h2>\n<p>The reader restarts with its new software.</p>\n");
}

std::string CgiUpToDatePage()
{
    return Page("<h2>Update finished</h2>\n<p>All files are up to date</p>\n");
}

std::vector<std::string> CgiDefaultUpdatePages()
{
    // The order is the order in which logins show the pages. The first has rootfs.img at 50% and
    // no writing line for app.tgz; the second has them at 100% and 60%.
    return {CgiDownloadPage({{"rootfs.img", 3000, 50}, {"app.tgz", 1000, std::nullopt}}),
            CgiDownloadPage({{"rootfs.img", 3000, 100}, {"app.tgz", 1000, 60}}), CgiRebootingPage(),
            CgiUpToDatePage()};
}

} // namespace rfidlink::sim::rm
