// Gathering the library's trace into the user's file, and -v (see trace_capture.h).
#include "trace_capture.h"

#include "diagnostics.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

namespace rfidlink::tool {
namespace {

std::mutex g_lock;
std::string g_file;
std::string g_folder;
std::atomic<bool> g_verbose{false};

std::string NowText()
{
    using namespace std::chrono;
    const auto now = floor<milliseconds>(system_clock::now());
    const auto day = floor<days>(now);
    const year_month_day date{day};
    const hh_mm_ss clock{now - day};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int{date.year()},
                  unsigned{date.month()}, unsigned{date.day()}, static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()),
                  static_cast<int>(clock.subseconds().count()));
    return text;
}

} // namespace

bool CaptureTraceInto(const std::string &file)
{
    const std::lock_guard lock(g_lock);
    if (!g_folder.empty())
        return true;
    std::string pattern = (std::filesystem::temp_directory_path() / "rfidlink-trace-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        Diagnostic("cannot make a folder for the trace in %s",
                   std::filesystem::temp_directory_path().c_str());
        return false;
    }
    g_folder = pattern;
    g_file = file;
    // Before any reader exists, so every reader's trace file is made there.
    setenv("RFIDLINK_TRACE_DIR", g_folder.c_str(), 1);
    return true;
}

bool TraceCaptured()
{
    const std::lock_guard lock(g_lock);
    return !g_folder.empty();
}

bool FinishTraceCapture()
{
    const std::lock_guard lock(g_lock);
    if (g_folder.empty())
        return true;
    std::error_code error;
    // In name order, so that the readers' traces come one after the other as files do.
    std::set<std::filesystem::path> traces;
    for (const auto &entry : std::filesystem::directory_iterator(g_folder, error))
        if (entry.is_regular_file())
            traces.insert(entry.path());
    std::ofstream out(g_file, std::ios::app | std::ios::binary);
    bool ok = static_cast<bool>(out);
    for (const std::filesystem::path &trace : traces) {
        std::ifstream in(trace, std::ios::binary);
        out << "== " << trace.filename().string() << "\n" << in.rdbuf();
    }
    out.close();
    ok = ok && !out.fail();
    if (!ok)
        Diagnostic("cannot write the trace to %s", g_file.c_str());
    std::filesystem::remove_all(g_folder, error);
    g_folder.clear();
    return ok;
}

void SetVerbose(bool on)
{
    g_verbose = on;
}

void Step(const std::string &what)
{
    if (g_verbose.load())
        std::fprintf(stderr, "%s rfidlink: %s\n", NowText().c_str(), what.c_str());
}

} // namespace rfidlink::tool
