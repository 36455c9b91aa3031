// The spool: seq per stream from 1 by exactly 1 for the life of the file,
// messages kept until removed (across a reopen and a kill -9), and the byte
// bound that drops the oldest and counts them.
#include "gateway/temp_dir.h"
#include "spool.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rfidlink::gateway {
namespace {

using testing::TempDir;

// Each call with the same `dir` names the same file, which is how the tests reopen a spool. The
// default bound of 1 MiB is far above what the small messages here take up.
SpoolSettings At(const TempDir &dir, uint64_t maxBytes = 1 << 20)
{
    return {dir.File("spool.db"), maxBytes};
}

// Returns null on failure. An ASSERT can't be used in a function that returns a value, so callers
// assert the result before they use it.
std::unique_ptr<Spool> OpenSpool(const SpoolSettings &settings)
{
    std::string why;
    auto spool = Spool::Open(settings, why);
    EXPECT_TRUE(spool) << why;
    return spool;
}

// Appends a message whose text starts with its own seq, which the spool hands to the callback:
// with the default size, seq 2 gives "2" and ten x. Returns the seq, so tests can check both.
uint64_t AppendText(Spool &spool, const std::string &stream, std::size_t size = 10)
{
    return spool.Append(stream, "t/" + stream,
                        [&](uint64_t seq) { return std::to_string(seq) + std::string(size, 'x'); });
}

TEST(GatewaySpool, NumbersEachStreamFromOneForTheLifeOfTheFile)
{
    TempDir dir;
    {
        auto spool = OpenSpool(At(dir));
        ASSERT_TRUE(spool);
        EXPECT_EQ(AppendText(*spool, "a"), 1u);
        EXPECT_EQ(AppendText(*spool, "a"), 2u);
        EXPECT_EQ(AppendText(*spool, "b"), 1u);
        // Asks for up to 10 messages with an id above 0, across both streams.
        const auto pending = spool->Pending(0, 10);
        ASSERT_EQ(pending.size(), 3u);
        EXPECT_EQ(pending[1].topic, "t/a");
        EXPECT_EQ(pending[1].payload.substr(0, 1), "2");
        std::vector<int64_t> all;
        for (const auto &m : pending)
            all.push_back(m.id);
        // Nothing is left in the file from which the next seq could be derived, so the reopened
        // spool must have kept the numbers separately.
        spool->Remove(all);
        EXPECT_EQ(spool->Counts().messages, 0u);
    }
    // Emptied and reopened, the streams go on where they were.
    auto spool = OpenSpool(At(dir));
    ASSERT_TRUE(spool);
    EXPECT_EQ(AppendText(*spool, "a"), 3u);
    EXPECT_EQ(AppendText(*spool, "b"), 2u);
}

TEST(GatewaySpool, KeepsWhatWasNotRemovedAndHandsItOutInOrder)
{
    TempDir dir;
    auto spool = OpenSpool(At(dir));
    ASSERT_TRUE(spool);
    for (int i = 0; i < 5; ++i)
        AppendText(*spool, "a");
    // A limit of 2 returns the first page; its last id is where the next call carries on.
    const auto first = spool->Pending(0, 2);
    ASSERT_EQ(first.size(), 2u);
    const auto next = spool->Pending(first.back().id, 10);
    ASSERT_EQ(next.size(), 3u);
    EXPECT_GT(next.front().id, first.back().id);
    // Removes the first and the fourth message. The second, third and fifth must remain in order,
    // so removal need not start at the oldest.
    spool->Remove({first[0].id, next[1].id});
    const auto left = spool->Pending(0, 10);
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[0].id, first[1].id);
    EXPECT_EQ(left[1].id, next[0].id);
    EXPECT_EQ(left[2].id, next[2].id);
    EXPECT_EQ(spool->Counts().messages, 3u);
}

TEST(GatewaySpool, SurvivesAKill9OfTheProcessThatWroteIt)
{
    TempDir dir;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child uses no gtest checks, since their results would stay in its own process. If its
    // spool doesn't open it writes nothing, and the count of 50 below fails in the parent.
    if (child == 0) {
        std::string why;
        auto spool = Spool::Open(At(dir), why);
        for (int i = 0; spool && i < 50; ++i)
            AppendText(*spool, "r");
        ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Makes sure that the child died by a signal and didn't leave through _exit, or the test would
    // prove nothing about a kill.
    ASSERT_TRUE(WIFSIGNALED(status));
    auto spool = OpenSpool(At(dir));
    ASSERT_TRUE(spool);
    EXPECT_EQ(spool->Counts().messages, 50u);
    EXPECT_EQ(spool->Pending(0, 100).size(), 50u);
    EXPECT_EQ(AppendText(*spool, "r"), 51u);
}

TEST(GatewaySpool, DropsTheOldestPastItsBoundAndCountsThem)
{
    TempDir dir;
    // 65536 bytes, while the 100 payloads come to 100192: 1000 x each, plus 192 digits of seq.
    // Some of them must therefore be dropped.
    const uint64_t bound = 64 * 1024;
    {
        auto spool = OpenSpool(At(dir, bound));
        ASSERT_TRUE(spool);
        // Each append still succeeds with the next seq when older messages are dropped to make
        // room.
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(AppendText(*spool, "a", 1000), static_cast<uint64_t>(i + 1));
        const SpoolCounts counts = spool->Counts();
        EXPECT_LE(counts.bytes, bound);
        EXPECT_GT(counts.dropped, 0u);
        // Each message is either kept or counted as dropped, never both.
        EXPECT_EQ(counts.messages + counts.dropped, 100u);
        // What is left are the newest, still in order.
        const auto left = spool->Pending(0, 1000);
        ASSERT_EQ(left.size(), counts.messages);
        EXPECT_EQ(left.back().payload.substr(0, 3), "100");
        // If 40 were dropped, the oldest one left has seq 41 and its payload starts with "41".
        EXPECT_EQ(left.front().payload.substr(0, std::to_string(counts.dropped + 1).size()),
                  std::to_string(counts.dropped + 1));
    }
    // The count of dropped messages is the file's, not the process's.
    auto spool = OpenSpool(At(dir, bound));
    ASSERT_TRUE(spool);
    EXPECT_EQ(spool->Counts().dropped + spool->Counts().messages, 100u);
}

TEST(GatewaySpool, RefusesAFolderThatDoesNotExist)
{
    TempDir dir;
    std::string why;
    // The missing folder is not created; Open returns null and puts the path into `why`.
    EXPECT_FALSE(Spool::Open({dir.File("none/spool.db"), 1 << 20}, why));
    EXPECT_NE(why.find("none/spool.db"), std::string::npos) << why;
}

} // namespace
} // namespace rfidlink::gateway
