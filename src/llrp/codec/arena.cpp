// Growth and reuse of the message arena.
#include "llrp/codec/arena.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace rfidlink::llrp {

namespace {

// One spare block shared by all arenas. Reports are decoded on one thread and
// dropped on another; the block of the last dropped message goes to the next
// decode, so a steady stream of reports does not take a fresh block from the
// heap (and fresh pages from the kernel) each time. The block's size is kept
// in its first bytes while it waits here.
std::atomic<std::byte *> g_spare{nullptr};
constexpr std::size_t kLargestSpare = 1u << 20;

void FreeBlock(std::byte *block)
{
    std::unique_ptr<std::byte[]> owned(block);
}

std::unique_ptr<std::byte[]> TakeSpare(std::size_t atLeast, std::size_t &size)
{
    std::byte *block = g_spare.exchange(nullptr, std::memory_order_acquire);
    if (!block)
        return nullptr;
    std::memcpy(&size, block, sizeof size);
    if (size < atLeast) {
        FreeBlock(block);
        return nullptr;
    }
    return std::unique_ptr<std::byte[]>(block);
}

void GiveSpare(std::unique_ptr<std::byte[]> block, std::size_t size)
{
    if (size > kLargestSpare || size < sizeof size)
        return;
    std::memcpy(block.get(), &size, sizeof size);
    if (std::byte *old = g_spare.exchange(block.release(), std::memory_order_acq_rel))
        FreeBlock(old);
}

} // namespace

Arena::~Arena()
{
    if (!blocks_.empty())
        GiveSpare(std::move(blocks_.back()), lastBlockSize_);
}

void *Arena::AllocateSlow(std::size_t size, std::size_t align)
{
    // Blocks double so that a large report costs a handful of heap calls.
    std::size_t need = size + align;
    if (static_cast<std::size_t>(end_ - cursor_) < need)
        AddBlock(std::max<std::size_t>(lastBlockSize_ ? lastBlockSize_ * 2 : 4096, need));
    // Over-aligned requests (none in the codec today) keep the grain after them.
    auto address = reinterpret_cast<std::uintptr_t>(cursor_);
    std::size_t pad = (align - (address & (align - 1))) & (align - 1);
    std::byte *result = cursor_ + pad;
    cursor_ = result + ((size + kGrain - 1) & ~(kGrain - 1));
    return result;
}

void Arena::AddBlock(std::size_t size)
{
    std::size_t spareSize = 0;
    if (auto spare = TakeSpare(size, spareSize)) {
        blocks_.push_back(std::move(spare));
        size = spareSize;
    } else {
        blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
    }
    lastBlockSize_ = size;
    cursor_ = blocks_.back().get();
    end_ = cursor_ + size;
}

void Arena::Reset()
{
    if (blocks_.empty()) {
        cursor_ = inline_;
        end_ = inline_ + kInlineSize;
        return;
    }
    // Keep the current block alone.
    auto keep = std::move(blocks_.back());
    blocks_.clear();
    blocks_.push_back(std::move(keep));
    cursor_ = blocks_.back().get();
    end_ = cursor_ + lastBlockSize_;
}

} // namespace rfidlink::llrp
