// Reading trace files back in tests: lines split into their fields by one
// pattern of the line format.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

struct TraceLine {
    int month, day, year, hour, minute, second, milliseconds;
    std::optional<int> sincePrevious; // empty for "(Begin   )"
    std::string tag;                  // as written, three characters
    std::string function;             // padding removed
    int line;
    std::string message;
};

inline std::string ReadFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::optional<TraceLine> ParseTraceLine(const std::string &text)
{
    static const std::regex pattern(
        R"(^(\d{2})-(\d{2})-(\d{4}), (\d{2}):(\d{2}):(\d{2})\.(\d{5}) )"
        R"(\((?:Begin   |(\d{6,})ms)\)\t(.{3})\t([^\t]{35,})\t\[(-?\d+)\]\t(.*)$)");
    std::smatch m;
    if (!std::regex_match(text, m, pattern))
        return std::nullopt;
    TraceLine line{};
    line.month = std::stoi(m[1]);
    line.day = std::stoi(m[2]);
    line.year = std::stoi(m[3]);
    line.hour = std::stoi(m[4]);
    line.minute = std::stoi(m[5]);
    line.second = std::stoi(m[6]);
    line.milliseconds = std::stoi(m[7]);
    if (m[8].matched)
        line.sincePrevious = std::stoi(m[8]);
    line.tag = m[9];
    line.function = m[10];
    line.function.erase(line.function.find_last_not_of(' ') + 1);
    line.line = std::stoi(m[11]);
    line.message = m[12];
    return line;
}

// Every line of a trace file; a line that does not parse fails the test
// through the returned count (the caller compares it with the raw count).
struct TraceFile {
    std::vector<std::string> raw;
    std::vector<TraceLine> lines;
    bool endsWithLineFeed = true;
};

inline TraceFile ReadTraceFile(const std::filesystem::path &path)
{
    TraceFile file;
    const std::string text = ReadFile(path);
    file.endsWithLineFeed = text.empty() || text.back() == '\n';
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        file.raw.push_back(line);
        if (auto parsed = ParseTraceLine(line))
            file.lines.push_back(*parsed);
    }
    return file;
}
