// Growth and reuse of the message arena.
#include "llrp/codec/arena.h"

#include <algorithm>
#include <cstdint>

namespace rfidlink::llrp {

void *Arena::AllocateSlow(std::size_t size, std::size_t align)
{
    // Blocks double so that a large report costs a handful of heap calls.
    std::size_t want = std::max<std::size_t>(lastBlockSize_ ? lastBlockSize_ * 2 : 4096, size + align);
    blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(want));
    lastBlockSize_ = want;
    cursor_ = blocks_.back().get();
    end_ = cursor_ + want;
    return Allocate(size, align);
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
