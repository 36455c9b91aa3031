// Messages decoded on some threads and dropped on others, as the receive and
// processing threads do; their memory moves between threads through the
// arena's spare block. Run under the thread sanitizer in CI.
#include "support/llrp_samples.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace rfidlink::llrp {
namespace {

// Three producers decode golden frames into a shared queue while two consumers pop each message,
// encode it again and let it go out of scope. A message is thus built on one thread and destroyed
// on another, and its bytes must still match a golden frame.
TEST(CodecThreads, MessagesDecodedOnOneThreadAndDroppedOnAnotherStayIntact)
{
    const auto frames = testing::GoldenFrames();
    constexpr int kPerProducer = 300;
    constexpr int kProducers = 3;

    std::mutex queueLock; // guards queue and producersLeft
    std::condition_variable queued;
    std::deque<Message> queue;
    int producersLeft = kProducers;
    std::atomic<int> checked{0};

    auto produce = [&](int seed) {
        for (int i = 0; i < kPerProducer; ++i) {
            // The seed shifts each producer's starting frame, so the threads work on different
            // frames at the same time; the modulo wraps around the list.
            const auto &frame = frames[static_cast<std::size_t>(seed + i) % frames.size()];
            Message message;
            ASSERT_TRUE(Decode(frame.bytes, message).ok());
            // Taken after decoding, so that the decodes themselves can overlap.
            std::lock_guard<std::mutex> hold(queueLock);
            queue.push_back(std::move(message));
            queued.notify_one();
        }
        std::lock_guard<std::mutex> hold(queueLock);
        --producersLeft;
        // Wakes both consumers, since each may be waiting for the last producer to finish.
        queued.notify_all();
    };
    auto consume = [&] {
        for (;;) {
            Message message;
            {
                std::unique_lock<std::mutex> hold(queueLock);
                queued.wait(hold, [&] { return !queue.empty() || producersLeft == 0; });
                // An empty queue here means that no producer is left; messages still queued at
                // that point are drained first.
                if (queue.empty())
                    return;
                message = std::move(queue.front());
                queue.pop_front();
            }
            // Encoding runs outside the lock, in parallel with the producers.
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(Encode(message, bytes).ok());
            bool known = false;
            for (const auto &frame : frames)
                known = known || frame.bytes == bytes;
            EXPECT_TRUE(known);
            ++checked;
        }
    };

    std::vector<std::thread> threads;
    for (int p = 0; p < kProducers; ++p)
        threads.emplace_back(produce, p);
    for (int c = 0; c < 2; ++c)
        threads.emplace_back(consume);
    for (std::thread &thread : threads)
        thread.join();
    // 3 producers times 300 messages gives 900, so a lost or doubly taken message shows up here.
    EXPECT_EQ(checked.load(), kProducers * kPerProducer);
}

} // namespace
} // namespace rfidlink::llrp
