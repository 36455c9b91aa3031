// Growth and reuse of the message arena.
#include "llrp/codec/arena.h"

#include <algorithm>
#include <cstdint>

namespace rfidlink::llrp {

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
    blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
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
    // The last block is the largest; keep it alone.
    auto keep = std::move(blocks_.back());
    blocks_.clear();
    blocks_.push_back(std::move(keep));
    cursor_ = blocks_.back().get();
    end_ = cursor_ + lastBlockSize_;
}

std::size_t Arena::BytesReserved() const
{
    std::size_t total = kInlineSize;
    std::size_t size = lastBlockSize_;
    for (std::size_t i = blocks_.size(); i > 0; --i, size /= 2)
        total += size;
    return total;
}

} // namespace rfidlink::llrp
