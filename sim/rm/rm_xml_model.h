// The state of an emulated reader of the XML family, as reader-management
// commands read and change it. A plain record: tests set it up and inspect it
// through RmXmlEmulator::WithModel, the command handlers change it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rfidlink::sim::rm {

// Vendor operation counters of one read point; each field is named like the
// element that reports it.
struct RmVendorCounters {
    // Gen2 optional operations
    uint64_t blockEraseCount = 0;
    uint64_t blockWriteCount = 0;
    uint64_t blockPermalockCount = 0;
    // NXP custom operations
    uint64_t changeEASCount = 0;
    uint64_t easAlarmCount = 0;
    uint64_t setQuietCount = 0;
    uint64_t resetQuietCount = 0;
    uint64_t calibrateCount = 0;
    uint64_t changeConfigCount = 0;
    // Fujitsu custom operations
    uint64_t changeWordLockCount = 0;
    uint64_t changeBlockLockCount = 0;
    uint64_t readBlockLockCount = 0;
    uint64_t changeBlockOrAreaGroupPasswordCount = 0;
    uint64_t burstWriteCount = 0;
    uint64_t burstEraseCount = 0;
    uint64_t areaReadLockCount = 0;
    uint64_t areaWriteLockCount = 0;
    uint64_t areaWriteLockWithoutPasswordCount = 0;
    // Impinj custom operations
    uint64_t qtOperationCount = 0;
};

// The EPC counters (each answering the get command of the same name) and the
// vendor counters of one read point.
struct RmReadPointStats {
    uint64_t identificationCount = 0;
    uint64_t failedIdentificationCount = 0;
    uint64_t memReadCount = 0;
    uint64_t failedMemReadCount = 0;
    uint64_t writeCount = 0;
    uint64_t failedWriteCount = 0;
    uint64_t killCount = 0;
    uint64_t failedKillCount = 0;
    uint64_t lockCount = 0;
    uint64_t failedLockCount = 0;
    RmVendorCounters successCounts;
    RmVendorCounters failureCounts;
};

// "Read Point N" is readPoints[N - 1].
struct RmReadPoint {
    std::string adminStatus = "UP"; // "UP" or "DOWN"
    RmReadPointStats stats;
};

struct RmTimeZone {
    std::string description;
};

struct RmLlrpConfig {
    uint32_t portNum = 5084;
    bool isClient = false;
    std::string serverIP;
    bool isSecure = false;
    bool shouldReconnect = false;
};

struct RmLed {
    std::string color = "Off";
    uint32_t durationMs = 0;
    bool blink = false;
};

// A firmware or OS update as getFirmwareUpdateProgress reports it.
struct RmUpdateState {
    std::string url;
    std::string userName;
    bool passwordGiven = false; // the password itself is not kept
    uint32_t currentStatus = 0; // 1 while an update runs
    std::string currentActivity = "Idle";
    std::string imageName;
    uint32_t overallProgress = 0;
    bool completionReported = false; // a poll has reported 100
    uint32_t startCount = 0;         // updates started (firmware and OS)
};

struct RmResponseFileState {
    uint32_t processCount = 0;
    std::string updateAllPartitions; // as the last request sent it
    std::vector<std::string> fileNames;
    uint32_t osUpdateCount = 0; // startOSupdate requests
};

struct RmXmlModel {
    // Login
    std::string userName = "admin";
    std::string password = "change"; // compared only
    std::vector<std::string> sessions;
    uint64_t sessionsIssued = 0;

    // Configuration profiles: name -> profile text
    std::map<std::string, std::string> profiles = {{"Default", "<profile name=\"Default\"/>"}};
    std::string activeProfile = "Default";

    // Read points and their statistics
    std::vector<RmReadPoint> readPoints = std::vector<RmReadPoint>(4);

    // System information
    uint32_t cpuUser = 12;
    uint32_t cpuSystem = 3;
    uint64_t ramTotal = 262144, ramUsed = 131072, ramFree = 131072;
    uint64_t flashTotal = 524288, flashUsed = 262144, flashFree = 262144;
    uint64_t upTimeSeconds = 93784; // 1 day 2 hours 3 minutes 4 seconds
    uint32_t versionMajor = 3, versionMinor = 1, versionBuild = 42;
    std::string name = "FX-Emulated";
    std::string serialNumber = "EMU0001";
    std::string description = "Emulated reader";
    std::string location = "Lab";
    std::string contact = "lab@example.com";
    std::string operStatus = "up";

    // Antennas, LLRP, USB, GPI, LED
    std::string extAntennaMode = "MonoStatic"; // or "BiStatic"
    bool llrpRunning = true;
    uint32_t llrpStartStatus = 0;
    RmLlrpConfig llrpConfig;
    std::vector<bool> llrpConnectActions; // what ConnectLLRP asked, in order
    std::string usbMode = "Network";      // or "Active Sync"
    bool allowLLRPConnectionOverride = false;
    uint32_t debounceMs = 50;
    RmLed led;

    // Time
    std::string localTime = "2026-01-02T03:04:05";
    std::vector<RmTimeZone> timeZones = {
        {"(GMT) Greenwich Mean Time"}, {"(GMT+01:00) Central European Time"}, {"(GMT-05:00) Eastern Time"}};
    uint32_t currentTimeZone = 0;

    // Configuration saves and restarts
    uint32_t saveCount = 0;
    uint32_t restartCount = 0;
    std::string lastRestartNeeded;

    // Software updates
    RmUpdateState update;
    RmResponseFileState responseFile;
};

} // namespace rfidlink::sim::rm
