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
    Arena(const Arena &) = delete;
    Arena &operator=(const Arena &) = delete;

    void *Allocate(std::size_t size, std::size_t align)
    {
        auto address = reinterpret_cast<std::uintptr_t>(cursor_);
        std::size_t pad = (align - (address & (align - 1))) & (align - 1);
        if (cursor_ == nullptr || static_cast<std::size_t>(end_ - cursor_) < size + pad)
            return AllocateSlow(size, align);
        std::byte *result = cursor_ + pad;
        cursor_ = result + size;
        return result;
    }

    template <class T> T *AllocateArray(std::size_t count)
    {
        static_assert(std::is_trivially_destructible_v<T>);
        return static_cast<T *>(Allocate(sizeof(T) * count, alignof(T)));
    }

    // Forgets everything allocated, keeping the largest block for reuse.
    void Reset();

    std::size_t BytesReserved() const;

  private:
    static constexpr std::size_t kInlineSize = 1024;

    void *AllocateSlow(std::size_t size, std::size_t align);

    alignas(std::max_align_t) std::byte inline_[kInlineSize];
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::size_t lastBlockSize_ = 0;
    std::byte *cursor_ = inline_;
    std::byte *end_ = inline_ + kInlineSize;
};

} // namespace rfidlink::llrp
