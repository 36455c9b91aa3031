// Bump allocator that owns the elements of one message.
//
// A decoded RO_ACCESS_REPORT holds hundreds of small elements; taking each
// from the heap would dominate the cost of reading it. A Message owns one
// Arena and every element, field value and array of the message lives in it,
// freed all at once with the message. Only trivially destructible objects are
// placed here, so nothing needs to run on release.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace rfidlink::llrp {

class Arena {
public:
    Arena() = default;
    ~Arena();
    Arena(const Arena &) = delete;
    Arena &operator=(const Arena &) = delete;

    // Every allocation is rounded up to kGrain bytes, so the cursor stays
    // aligned for anything up to kGrain without padding arithmetic.
    static constexpr std::size_t kGrain = 8;

    void *Allocate(std::size_t size, std::size_t align)
    {
        std::size_t rounded = (size + kGrain - 1) & ~(kGrain - 1);
        if (align > kGrain || static_cast<std::size_t>(end_ - cursor_) < rounded)
            return AllocateSlow(size, align);
        std::byte *result = cursor_;
        cursor_ += rounded;
        return result;
    }

    template <class T> T *AllocateArray(std::size_t count)
    {
        static_assert(std::is_trivially_destructible_v<T>);
        return static_cast<T *>(Allocate(sizeof(T) * count, alignof(T)));
    }

    // Makes sure the next `bytes` bytes come from one block.
    void Reserve(std::size_t bytes)
    {
        if (static_cast<std::size_t>(end_ - cursor_) < bytes)
            AddBlock(bytes);
    }

    // Forgets everything allocated, keeping the current block for reuse.
    void Reset();

private:
    static constexpr std::size_t kInlineSize = 1024;

    void *AllocateSlow(std::size_t size, std::size_t align);
    void AddBlock(std::size_t size);

    alignas(std::max_align_t) std::byte inline_[kInlineSize];
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::size_t lastBlockSize_ = 0;
    std::byte *cursor_ = inline_;
    std::byte *end_ = inline_ + kInlineSize;
};

} // namespace rfidlink::llrp
