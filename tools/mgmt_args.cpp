// Parsing of `rfidlink mgmt` arguments. Only the form is checked here;
// whether the reader accepts a value (a profile name, a time) is its answer.
#include "mgmt_args.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

namespace rfidlink::tool {
namespace {

// Exactly `width` decimal digits at `at`, within [min, max].
std::optional<uint16_t> Digits(std::string_view text, std::size_t at, std::size_t width, unsigned min,
                               unsigned max)
{
    // Checked first because substr throws when the start is past the end and quietly shortens the
    // piece when only the width is too large.
    if (at + width > text.size())
        return std::nullopt;
    const std::string_view digits = text.substr(at, width);
    // from_chars would stop at the first other character and still succeed, so "1x" would read as
    // 1.
    if (digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    unsigned value = 0;
    // The result code can be ignored: the text is digits only, and callers ask for at most four,
    // so the value cannot overflow.
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (value < min || value > max)
        return std::nullopt;
    return static_cast<uint16_t>(value);
}

bool IsLeapYear(unsigned year)
{
    // By this rule 2024 and 2000 are leap years, while 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned DaysInMonth(unsigned year, unsigned month)
{
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12, since it indexes the table directly; ParseLocalTime has checked
    // that before it calls.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

} // namespace

std::optional<uint32_t> ParseReaderFamily(std::string_view name)
{
    // The match is exact, so "CGI" or an empty name gives no family.
    if (name == "cgi")
        return RFID_RM_READER_CGI;
    if (name == "xml")
        return RFID_RM_READER_XML;
    if (name == "handheld")
        return RFID_RM_READER_HANDHELD;
    return std::nullopt;
}

Parsed<SYSTEMTIME> ParseLocalTime(std::string_view text)
{
    auto refused = [&] {
        return Parsed<SYSTEMTIME>{std::nullopt,
                                  "'" + std::string(text) + "' is not a time: expected YYYY-MM-DDTHH:MM:SS"};
    };
    // The length is tested first, so the fixed indexes that follow stay inside the text.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':')
        return refused();
    const auto year = Digits(text, 0, 4, 1970, 9999);
    const auto month = Digits(text, 5, 2, 1, 12);
    const auto day = Digits(text, 8, 2, 1, 31);
    const auto hour = Digits(text, 11, 2, 0, 23);
    const auto minute = Digits(text, 14, 2, 0, 59);
    const auto second = Digits(text, 17, 2, 0, 59);
    // The optionals are tested before they are dereferenced. Digits lets any day up to 31 through,
    // so 2023-02-29 is refused only here, where February 2023 has 28 days.
    if (!year || !month || !day || !hour || !minute || !second || *day > DaysInMonth(*year, *month))
        return refused();
    SYSTEMTIME time{};
    time.wYear = *year;
    time.wMonth = *month;
    time.wDay = *day;
    time.wHour = *hour;
    time.wMinute = *minute;
    time.wSecond = *second;
    return {time, {}};
}

std::string FormatLocalTime(const SYSTEMTIME &time)
{
    // Six fields of up to five digits, five separators and the terminator need 36 bytes at most.
    char text[48]; // room for any 16-bit fields, not only valid ones
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u", unsigned{time.wYear},
                  unsigned{time.wMonth}, unsigned{time.wDay}, unsigned{time.wHour}, unsigned{time.wMinute},
                  unsigned{time.wSecond});
    return text;
}

bool IsFtpSource(std::string_view source)
{
    constexpr std::string_view kScheme = "ftp://";
    if (source.size() < kScheme.size())
        return false;
    for (std::size_t i = 0; i < kScheme.size(); ++i) {
        const char c = source[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kScheme[i])
            return false;
    }
    return true;
}

Parsed<std::string> ParseField(std::string_view text, std::string_view what)
{
    if (text.empty())
        return {std::nullopt, std::string(what) + " is empty"};
    if (text.size() >= MAX_PATH)
        return {std::nullopt,
                std::string(what) + " is longer than " + std::to_string(MAX_PATH - 1) + " bytes"};
    return {std::string(text), {}};
}

Parsed<ProfileFile> ParseProfileFile(std::string_view path)
{
    const std::filesystem::path file{std::string(path)};
    // "a/b/p.xml" splits into "a/b" and "p.xml"; "a/b/" leaves the name empty and is refused
    // below.
    ProfileFile out{file.parent_path().string(), file.filename().string()};
    if (out.name.empty() || out.name == "." || out.name == "..")
        return {std::nullopt, "'" + std::string(path) + "' does not name a profile file"};
    // A bare file name has no parent path, so it is looked for in the current folder.
    if (out.folder.empty())
        out.folder = ".";
    // The library takes the folder and the name together in one MAX_PATH.
    if (out.folder.size() + out.name.size() >= MAX_PATH)
        return {std::nullopt,
                "'" + std::string(path) + "' is longer than " + std::to_string(MAX_PATH - 1) + " bytes"};
    return {std::move(out), {}};
}

} // namespace rfidlink::tool
