// The state of an emulated reader of the CGI family, as its management pages
// show and change it. A plain record: tests set it up and inspect it through
// RmCgiEmulator::WithModel, the page handlers change it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rfidlink::sim::rm {

struct CgiReadPoint {
    std::string className = "ZqAntenna";
    std::string name;
    bool enabled = true;
};

// One file of a software update as the update page lists it.
struct CgiUpdateFile {
    std::string name;
    uint64_t size = 0;
    std::optional<uint32_t> writing; // the percentage written; none: not reached yet
};

struct CgiModel {
    std::map<std::string, std::string> accounts = {{"admin", "change"}}; // user name -> password
    std::string readerName = "ZQ Dock 1";
    bool hasSinglePort = true; // whether the edit page offers the antenna mode
    bool singlePort = true;    // mono-static
    bool llrpRunning = true;
    std::vector<CgiReadPoint> readPoints = {{"ZqAntenna", "Door A", true},
                                            {"ZqAntenna", "Door B", true},
                                            {"ZqAntenna", "Door C", false},
                                            {"ZqAntenna", "Door D", true}};
    // The version and device status pages; an empty value is left off its page.
    std::string fpgaVersion = "2.1.7";
    std::string dspVersion = "3.0.12";
    std::string applicationVersion = "4.2.17";
    std::string platformVersion = "1.9.3";
    std::string readerConfigVersion = "1.0.2";
    std::string upTime = "2 Days 3  Hours 4  Minutes 5  Seconds";
    uint32_t memoryUsedKb = 23456;
    uint32_t memoryTotalKb = 65536;

    uint32_t saveCount = 0;
    uint32_t restartCount = 0;
    uint32_t logoutCount = 0;

    struct Update {
        bool active = false; // set by the update page, cleared once every status page was shown
        std::string server, user, password;
        uint32_t startCount = 0;
        // The pages a login shows while the update runs, one per login.
        std::vector<std::string> statusPages;
        std::size_t next = 0;
    } update;
};

// The update page while files download and are written to flash.
std::string CgiDownloadPage(const std::vector<CgiUpdateFile> &files);
std::string CgiRebootingPage();
std::string CgiUpToDatePage();
// The status pages an update shows by default: two download stages, the reboot, the end.
std::vector<std::string> CgiDefaultUpdatePages();

} // namespace rfidlink::sim::rm
