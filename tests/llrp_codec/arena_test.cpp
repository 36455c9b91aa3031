// The message arena: aligned, non-overlapping blocks of any size, reuse after
// Reset, and memory handed from dropped messages to new ones.
#include "llrp/codec/arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace rfidlink::llrp {
namespace {

struct Piece {
    uint8_t *at;
    std::size_t size;
    uint8_t mark;
};

void FillAndCheck(Arena &arena, const std::vector<std::size_t> &sizes)
{
    std::vector<Piece> pieces;
    uint8_t mark = 1;
    for (std::size_t size : sizes) {
        std::size_t align = size % 3 == 0 ? 64 : 8;
        auto *at = static_cast<uint8_t *>(arena.Allocate(size, align));
        ASSERT_NE(at, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(at) % align, 0u) << size;
        std::memset(at, mark, size);
        pieces.push_back({at, size, mark});
        mark = static_cast<uint8_t>(mark % 250 + 1);
    }
    // Nothing written later overlapped anything written earlier.
    for (const Piece &piece : pieces)
        for (std::size_t i = 0; i < piece.size; ++i)
            ASSERT_EQ(piece.at[i], piece.mark);
}

TEST(Arena, GivesAlignedSeparatePiecesOfAnySize)
{
    Arena arena;
    FillAndCheck(arena, {1, 12, 48, 7, 3, 4000, 9, 70000, 24, 2u << 20, 5, 64, 1023});
    arena.Reset();
    FillAndCheck(arena, {100, 200, 300, 5000, 17});
}

TEST(Arena, ReserveKeepsTheNextBytesInOneBlock)
{
    Arena arena;
    arena.Allocate(10, 8);
    arena.Reserve(100000);
    auto *first = static_cast<uint8_t *>(arena.Allocate(50000, 8));
    auto *second = static_cast<uint8_t *>(arena.Allocate(50000, 8));
    EXPECT_EQ(second, first + 50000);
}

TEST(Arena, DroppedArenasHandTheirMemoryOnSafely)
{
    // Each arena takes the block the previous one left; every piece must still
    // be its own (the address sanitizer build watches the reuse).
    for (int round = 0; round < 50; ++round) {
        Arena arena;
        arena.Reserve(4096 + static_cast<std::size_t>(round) * 1000);
        FillAndCheck(arena, {static_cast<std::size_t>(100 + round), 3000, 40, 8000});
    }
}

} // namespace
} // namespace rfidlink::llrp
