// The trace writer: line format, levels, file naming, folder and rotation.
#include "log/trace_writer.h"

#include "log/trace_lines.h"
#include "platform/clock.h"
#include "platform/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace rfidlink::log;
namespace fs = std::filesystem;

class TraceWriterTest : public ::testing::Test {
protected:
    TraceOptions Options(uint64_t fileLimit = kTraceFileLimit) const
    {
        return {fileLimit, m_folder.path().string()};
    }
    fs::path File(const std::string &name) const { return m_folder.path() / name; }
    // A set of all names in the folder lets a test check in one comparison that the expected files
    // exist and no others.
    std::set<std::string> FileNames() const
    {
        std::set<std::string> names;
        for (const auto &entry : fs::directory_iterator(m_folder.path()))
            names.insert(entry.path().filename().string());
        return names;
    }

    TempFolder m_folder;
};

TEST_F(TraceWriterTest, NoFileUntilANonZeroLevelIsSet)
{
    TraceWriter writer(Options());
    // InitTrace with level 0 only leaves the base name for later: the file appears when
    // SetTraceLevel turns a level on, and takes its name from this call.
    writer.InitTrace(L"localhost", 0);
    writer.Write(kTraceInfo, RFIDLINK_SITE("RFID_Test"), "ENTER");
    EXPECT_TRUE(FileNames().empty());
    EXPECT_FALSE(writer.IsOpen());

    writer.SetTraceLevel(kTraceInfo);
    EXPECT_TRUE(writer.IsOpen());
    EXPECT_EQ(writer.CurrentPath(), File("localhost_0.txt").string());
    EXPECT_EQ(FileNames(), std::set<std::string>{"localhost_0.txt"});
}

TEST_F(TraceWriterTest, LinesFollowTheFormatWithBeginThenMillisecondsSincePrevious)
{
    TraceWriter writer(Options());
    writer.InitTrace(L"localhost", RFID_TRACE_LEVEL_ALL);
    const SYSTEMTIME before = rfidlink::platform::LocalTime();
    // The call has to follow on the very next line, or the recorded line number no longer matches;
    // the same holds for secondLine and the macro under it.
    const int firstLine = __LINE__ + 1;
    writer.TraceInfo(RFIDLINK_SITE("CGenericReader::SetRFMode"), "EXIT Status: %s %d", "Function succeeded",
                     7);
    const int secondLine = __LINE__ + 1;
    RFIDLINK_TRACE_VERBOSE(writer, "CLlrpFW::disableROSpec_with_a_name_longer_than_35", "LEAVE");

    const TraceFile file = ReadTraceFile(File("localhost_0.txt"));
    ASSERT_EQ(file.raw.size(), 2u);
    ASSERT_EQ(file.lines.size(), 2u) << file.raw[0] << "\n" << file.raw[1];
    EXPECT_TRUE(file.endsWithLineFeed);

    const TraceLine &first = file.lines[0];
    EXPECT_FALSE(first.sincePrevious);
    EXPECT_EQ(first.year, before.wYear);
    EXPECT_EQ(first.month, before.wMonth);
    EXPECT_LT(first.milliseconds, 1000);
    EXPECT_EQ(first.tag, "INF");
    EXPECT_EQ(first.function, "CGenericReader::SetRFMode");
    EXPECT_EQ(first.line, firstLine);
    EXPECT_EQ(first.message, "EXIT Status: Function succeeded 7");
    // The name is padded to 35 characters, then the tab.
    EXPECT_NE(file.raw[0].find("\tCGenericReader::SetRFMode          \t["), std::string::npos);

    const TraceLine &second = file.lines[1];
    ASSERT_TRUE(second.sincePrevious);
    EXPECT_GE(*second.sincePrevious, 0);
    EXPECT_EQ(second.tag, "VER");
    // This name is longer than its column and has to come out whole, as the 35 is a minimum width
    // and not a limit.
    EXPECT_EQ(second.function, "CLlrpFW::disableROSpec_with_a_name_longer_than_35");
    EXPECT_EQ(second.line, secondLine);
    EXPECT_EQ(second.message, "LEAVE");
}

TEST_F(TraceWriterTest, ALineIsWrittenOnlyWhenItsLevelBitIsInTheMask)
{
    struct Case {
        uint32_t mask;
        std::vector<std::string> tags; // written, in order, of FTL ERR WRN INF VER and level 3
    };
    // A line passes when level and mask share a bit, not when they are equal. That is why level 3
    // gets through with kTraceError alone but not with kTraceInfo; having no tag of its own, it is
    // written with three spaces. Mask 0x20 shares a bit with none of the six levels.
    const Case cases[] = {
        {kTraceError, {"ERR", "   "}},
        {kTraceInfo, {"INF"}},
        {kTraceFatal | kTraceVerbose, {"FTL", "VER", "   "}},
        {RFID_TRACE_LEVEL_ALL, {"FTL", "ERR", "WRN", "INF", "VER", "   "}},
        {0x20, {}},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mask);
        const std::wstring name = L"levels" + std::to_wstring(index++);
        TraceWriter writer(Options());
        writer.InitTrace(name.c_str(), c.mask);
        for (uint32_t level : {kTraceFatal, kTraceError, kTraceWarning, kTraceInfo, kTraceVerbose, 3u})
            writer.Write(level, RFIDLINK_SITE("RFID_Levels"), "level %u", level);
        writer.Close();
        const TraceFile file = ReadTraceFile(File(std::string(name.begin(), name.end()) + "_0.txt"));
        ASSERT_EQ(file.lines.size(), file.raw.size());
        std::vector<std::string> tags;
        for (const auto &line : file.lines)
            tags.push_back(line.tag);
        EXPECT_EQ(tags, c.tags);
    }
}

TEST_F(TraceWriterTest, TracingMacrosDoNotEvaluateArgumentsWhenTheLevelIsOff)
{
    TraceWriter writer(Options());
    writer.InitTrace(L"cheap", kTraceError);
    // The increment is a side effect that shows whether the macro evaluated its argument: not at
    // all while info is off, exactly once when error is on.
    int evaluated = 0;
    RFIDLINK_TRACE_INFO(writer, "RFID_Cheap", "%d", ++evaluated);
    EXPECT_EQ(evaluated, 0);
    RFIDLINK_TRACE(writer, kTraceError, "RFID_Cheap", "%d", ++evaluated);
    EXPECT_EQ(evaluated, 1);
}

TEST_F(TraceWriterTest, LevelZeroClosesTheFileAndANewLevelAppendsToIt)
{
    TraceWriter writer(Options());
    writer.InitTrace(L"reopen", kTraceInfo);
    writer.TraceInfo(RFIDLINK_SITE("RFID_A"), "one");
    writer.SetTraceLevel(0);
    EXPECT_FALSE(writer.IsOpen());
    writer.TraceInfo(RFIDLINK_SITE("RFID_A"), "dropped");
    // The level returns from zero, so the file is opened again under the same number, and appended
    // to, because it is still below the limit.
    writer.SetTraceLevel(kTraceInfo | kTraceError);
    writer.TraceInfo(RFIDLINK_SITE("RFID_A"), "two");
    writer.SetTraceLevel(kTraceInfo); // keeps the open file
    writer.TraceInfo(RFIDLINK_SITE("RFID_A"), "three");

    const TraceFile file = ReadTraceFile(File("reopen_0.txt"));
    ASSERT_EQ(file.lines.size(), 3u);
    EXPECT_EQ(file.lines[0].message, "one");
    EXPECT_EQ(file.lines[1].message, "two");
    EXPECT_EQ(file.lines[2].message, "three");
    EXPECT_FALSE(file.lines[0].sincePrevious);
    // The time of the previous line belongs to the writer and outlives the closed file, so the
    // second line does not say Begin again.
    EXPECT_TRUE(file.lines[1].sincePrevious);
}

TEST_F(TraceWriterTest, TextsComeOutAsUtf8WhateverTheLocale)
{
    TraceWriter writer(Options());
    writer.InitTrace(L"utf8", kTraceInfo);
    // Three kinds of argument in one line: narrow bytes are taken over as the UTF-8 they are, the
    // wide text is converted, and the number has a decimal point.
    writer.TraceInfo(RFIDLINK_SITE("RFID_Text"), "%s|%ls|%.1f", "M\xc3\xbcller", L"Zo\u00eb \u20ac", 2.5);
    const TraceFile file = ReadTraceFile(File("utf8_0.txt"));
    ASSERT_EQ(file.lines.size(), 1u);
    EXPECT_EQ(file.lines[0].message, "M\xc3\xbcller|Zo\xc3\xab \xe2\x82\xac|2.5");
}

TEST_F(TraceWriterTest, TextWithControlCharactersCannotForgeALine)
{
    // What a reader might put in an exception message to fake an error line.
    const char *forged = "done\n01-01-2024, 00:00:00.00000 (Begin   )\tERR\tRFID_Fake\t[1]\t\x1b[2Jwiped";
    TraceWriter writer(Options());
    writer.InitTrace(L"forge", kTraceInfo);
    writer.TraceInfo(RFIDLINK_SITE("CLlrpFW::readerException"), "Reader exception: %s", forged);
    writer.TraceInfo(RFIDLINK_SITE("CLlrpFW::readerException"), "Wide: %ls", L"a\r\nb\u009b");

    const TraceFile file = ReadTraceFile(File("forge_0.txt"));
    // One raw line for each call: the line feeds in both texts were escaped. The wide argument is
    // treated like the narrow one, down to the C1 control U+009B.
    ASSERT_EQ(file.raw.size(), 2u);
    ASSERT_EQ(file.lines.size(), 2u);
    EXPECT_EQ(file.lines[0].tag, "INF");
    EXPECT_EQ(file.lines[0].message, "Reader exception: done\\n01-01-2024, 00:00:00.00000 (Begin   )\\tERR\\t"
                                     "RFID_Fake\\t[1]\\t\\x1b[2Jwiped");
    EXPECT_EQ(file.lines[1].message, "Wide: a\\r\\nb\\u009b");
}

TEST_F(TraceWriterTest, BaseNamesStayInTheTraceFolder)
{
    {
        // Slashes become underscores while the dots stay, which then are just part of a file name.
        // A null name falls back to Logger.
        TraceWriter writer(Options());
        writer.InitTrace(L"../up/and/away", kTraceInfo);
        TraceWriter fallback(Options());
        fallback.InitTrace(nullptr, kTraceInfo);
    }
    EXPECT_EQ(FileNames(), (std::set<std::string>{".._up_and_away_0.txt", "Logger_0.txt"}));
}

TEST_F(TraceWriterTest, FolderComesFromTheEnvironmentWhenNotGiven)
{
    const char *saved = std::getenv("RFIDLINK_TRACE_DIR");
    // The value is copied, since the pointer from getenv may no longer be valid after setenv
    // changes the variable.
    const std::string previous = saved ? saved : "";
    ::setenv("RFIDLINK_TRACE_DIR", m_folder.path().c_str(), 1);
    {
        TraceWriter writer;
        writer.InitTrace(L"fromenv", kTraceInfo);
        // An EXPECT lets the test go on after a failure, so the environment is still restored
        // below for the tests that follow; an ASSERT would leave here.
        EXPECT_EQ(writer.CurrentPath(), File("fromenv_0.txt").string());
    }
    if (saved)
        ::setenv("RFIDLINK_TRACE_DIR", previous.c_str(), 1);
    else
        ::unsetenv("RFIDLINK_TRACE_DIR");
    EXPECT_TRUE(fs::exists(File("fromenv_0.txt")));
}

TEST_F(TraceWriterTest, AFileThatCannotBeOpenedLeavesTracingSilentUntilTheLevelIsSetAgain)
{
    const fs::path missing = m_folder.path() / "not-yet";
    TraceWriter writer(TraceOptions{kTraceFileLimit, missing.string()});
    writer.InitTrace(L"late", kTraceInfo);
    EXPECT_FALSE(writer.IsOpen());
    writer.TraceInfo(RFIDLINK_SITE("RFID_Late"), "lost");

    fs::create_directory(missing);
    // Creating the folder does not help by itself: a write with no open file drops its line and
    // does not try to open one. Setting the level, even to the same value, makes the new attempt.
    writer.TraceInfo(RFIDLINK_SITE("RFID_Late"), "still lost");
    writer.SetTraceLevel(kTraceInfo);
    writer.TraceInfo(RFIDLINK_SITE("RFID_Late"), "kept");
    const TraceFile file = ReadTraceFile(missing / "late_0.txt");
    ASSERT_EQ(file.lines.size(), 1u);
    EXPECT_EQ(file.lines[0].message, "kept");
}

// Sets the process's file creation mask for one test.
class UmaskScope {
public:
    // umask returns the mask it replaces, which the destructor puts back. The mask is shared by
    // the whole process, so files created by another thread in the meantime would get it too.
    explicit UmaskScope(mode_t mask) : m_saved(::umask(mask)) {}
    ~UmaskScope() { ::umask(m_saved); }
    UmaskScope(const UmaskScope &) = delete;
    UmaskScope &operator=(const UmaskScope &) = delete;

private:
    mode_t m_saved;
};

TEST_F(TraceWriterTest, NewFilesAreReadableAndWritableByTheirOwnerOnly)
{
    // No mask, so that only the mode the writer asks for decides.
    const UmaskScope noMask(0);
    // The limit of 300 bytes is passed after a few lines, so both ways of opening are covered: the
    // first file to append, the second to start empty.
    TraceWriter writer(Options(300));
    writer.InitTrace(L"private", kTraceInfo);
    // Until the writer moved on to the second number, which it creates from empty.
    for (int i = 0; i < 100 && writer.CurrentPath() == File("private_0.txt").string(); ++i)
        writer.TraceInfo(RFIDLINK_SITE("RFID_Private"), "tag %04d", i);
    // The loop gives up after 100 lines, so this tells a writer that moved on from one that stayed
    // on its first file.
    ASSERT_EQ(writer.CurrentPath(), File("private_1.txt").string());
    for (const char *name : {"private_0.txt", "private_1.txt"})
        EXPECT_EQ(fs::status(File(name)).permissions(), fs::perms::owner_read | fs::perms::owner_write)
            << name;
}

TEST_F(TraceWriterTest, ANodePlantedUnderAFileNameIsNeverFollowedAndTheOpenFails)
{
    enum class Planted { LinkToFile, DanglingLink, Fifo, FifoWithReader };
    struct Case {
        const char *name;
        Planted planted;
        bool firstFileFull; // the planted name is then file 1, opened to be emptied
    };
    const Case cases[] = {
        {"link to a file, appended to", Planted::LinkToFile, false},
        {"link to a file, emptied", Planted::LinkToFile, true},
        {"link to nothing yet", Planted::DanglingLink, false},
        {"fifo with a reader", Planted::FifoWithReader, false},
        {"fifo without a reader", Planted::Fifo, false}, // last: an open that blocks here never ends
    };
    // A first file of exactly this size already counts as full and sends the writer to number 1.
    constexpr uint64_t kLimit = 400;
    const TempFolder elsewhere;
    const fs::path victim = elsewhere.path() / "victim.txt";
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = "planted" + std::to_string(index++);
        // Starts each case without the target, which the dangling link needs and which later shows
        // whether anything was created through the link.
        fs::remove(victim);
        if (c.planted == Planted::LinkToFile)
            std::ofstream(victim) << "precious\n";
        if (c.firstFileFull)
            std::ofstream(File(base + "_0.txt")) << std::string(kLimit, 'x');
        const fs::path planted = File(base + (c.firstFileFull ? "_1.txt" : "_0.txt"));
        const bool fifo = c.planted == Planted::Fifo || c.planted == Planted::FifoWithReader;
        if (fifo)
            ASSERT_EQ(::mkfifo(planted.c_str(), 0600), 0);
        else
            fs::create_symlink(victim, planted);
        // With a reader, opening the FIFO for writing succeeds at once.
        const int reader =
            c.planted == Planted::FifoWithReader ? ::open(planted.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        char drained[64];

        TraceWriter writer(Options(kLimit));
        const std::wstring wideBase(base.begin(), base.end());
        writer.InitTrace(wideBase.c_str(), kTraceInfo);
        writer.TraceInfo(RFIDLINK_SITE("RFID_Planted"), "tag data");
        EXPECT_FALSE(writer.IsOpen());
        EXPECT_EQ(writer.CurrentPath(), planted.string());
        if (c.planted == Planted::LinkToFile)
            EXPECT_EQ(ReadFile(victim), "precious\n");
        else
            EXPECT_FALSE(fs::exists(victim));
        // symlink_status looks at the node itself, not at its target: the writer must have left it
        // in place, neither removed nor replaced.
        EXPECT_EQ(fs::symlink_status(planted).type(), fifo ? fs::file_type::fifo : fs::file_type::symlink);
        if (reader >= 0) {
            // Without data the read gives 0 when no writer has the FIFO open and -1 when one does,
            // so a positive count would mean that bytes were written.
            EXPECT_LE(::read(reader, drained, sizeof drained), 0) << "nothing was written into the FIFO";
            ::close(reader);
        }

        // Once the name is free again, setting the level opens a file of the writer's own.
        fs::remove(planted);
        writer.SetTraceLevel(kTraceInfo);
        writer.TraceInfo(RFIDLINK_SITE("RFID_Planted"), "kept");
        EXPECT_TRUE(writer.IsOpen());
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(planted)));
        const TraceFile file = ReadTraceFile(planted);
        // The line logged while the open had failed is gone; it is not kept back for the new file.
        EXPECT_EQ(file.lines.size(), 1u);
        EXPECT_EQ(file.lines.empty() ? "" : file.lines.back().message, "kept");
    }
}

TEST_F(TraceWriterTest, AFullFirstFileMakesANewWriterStartTheNextNumberEmpty)
{
    constexpr uint64_t kLimit = 400;
    {
        // The temporary stream is closed at the end of the statement, so all the bytes are in the
        // file before the writer looks at its size.
        std::ofstream(File("host_0.txt")) << std::string(kLimit, 'x');
    }
    {
        std::ofstream(File("host_1.txt")) << "stale content\n";
    }

    TraceWriter writer(Options(kLimit));
    writer.InitTrace(L"host", kTraceInfo);
    writer.TraceInfo(RFIDLINK_SITE("RFID_Host"), "first");

    EXPECT_EQ(writer.CurrentPath(), File("host_1.txt").string());
    EXPECT_EQ(fs::file_size(File("host_0.txt")), kLimit);
    const TraceFile file = ReadTraceFile(File("host_1.txt"));
    // The old line is gone: a file reached by moving on is emptied, unlike the first one, which is
    // appended to while it has room.
    ASSERT_EQ(file.raw.size(), 1u);
    ASSERT_EQ(file.lines.size(), 1u);
    EXPECT_EQ(file.lines[0].message, "first");
    EXPECT_FALSE(file.lines[0].sincePrevious);
}

TEST_F(TraceWriterTest, AFirstFileWithRoomIsAppendedTo)
{
    {
        std::ofstream(File("host_0.txt")) << "earlier run\n";
    }
    TraceWriter writer(Options(400));
    writer.InitTrace(L"host", kTraceInfo);
    writer.TraceInfo(RFIDLINK_SITE("RFID_Host"), "appended");
    const TraceFile file = ReadTraceFile(File("host_0.txt"));
    // The earlier text counts in raw but does not match the line format, so lines holds only the
    // new entry.
    ASSERT_EQ(file.raw.size(), 2u);
    EXPECT_EQ(file.raw[0], "earlier run");
    ASSERT_EQ(file.lines.size(), 1u);
    EXPECT_EQ(file.lines[0].message, "appended");
}

TEST_F(TraceWriterTest, RotationRunsThroughTwentyFilesAndWrapsToAnEmptiedFirst)
{
    constexpr uint64_t kLimit = 300;
    TraceWriter writer(Options(kLimit));
    writer.InitTrace(L"rot", kTraceInfo);
    // Each file takes lines until it holds more than the limit; the next line starts the next number.
    int written = 0;
    std::vector<int> firstOfFile; // number of the first line in each file, in order of use
    std::string previousPath;
    // Runs until 22 files have been started: all twenty, then number 0 and number 1 a second time.
    // The loop ends right after the line that starts number 1 again.
    while (firstOfFile.size() < kTraceFileCount + 2) {
        writer.TraceInfo(RFIDLINK_SITE("RFID_Rotate"), "line %04d", written);
        // The path is read after the write, because it is the write that moves to the next file;
        // the line just written is the first one in it.
        if (writer.CurrentPath() != previousPath) {
            previousPath = writer.CurrentPath();
            firstOfFile.push_back(written);
        }
        ++written;
    }
    writer.Close();

    std::set<std::string> expected;
    for (uint32_t i = 0; i < kTraceFileCount; ++i)
        expected.insert("rot_" + std::to_string(i) + ".txt");
    EXPECT_EQ(FileNames(), expected);

    // File 0 now holds only what was written after the wrap; file 1 was emptied and holds one line.
    const TraceFile zero = ReadTraceFile(File("rot_0.txt"));
    ASSERT_FALSE(zero.lines.empty());
    ASSERT_EQ(zero.lines.size(), zero.raw.size());
    char firstAfterWrap[16];
    // With twenty files, entry 20 is the first line after the wrap, the one that must now stand at
    // the top of file 0.
    std::snprintf(firstAfterWrap, sizeof firstAfterWrap, "line %04d", firstOfFile[kTraceFileCount]);
    EXPECT_EQ(zero.lines.front().message, firstAfterWrap);
    EXPECT_TRUE(zero.lines.front().sincePrevious) << "only the object's first line says Begin";
    const TraceFile one = ReadTraceFile(File("rot_1.txt"));
    ASSERT_EQ(one.lines.size(), 1u);

    // Files 2 to 19 were filled in the first round only. A line is written whole before the limit
    // is seen to be passed, so each file ends above 300 bytes, but by no more than one line, which
    // stays well under 200.
    for (uint32_t i = 2; i < kTraceFileCount; ++i) {
        const auto path = File("rot_" + std::to_string(i) + ".txt");
        const uint64_t size = fs::file_size(path);
        EXPECT_GT(size, kLimit) << path;
        EXPECT_LT(size, kLimit + 200) << path;
    }
}

} // namespace
