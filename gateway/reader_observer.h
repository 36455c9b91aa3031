// What the reader pool hands on: each batch of tags, the reader's own
// events, and each change of a reader's connection, on the pool's loop thread.
#pragma once

#include "reader_event.h"
#include "tag_read.h"

#include <string>
#include <vector>

namespace rfidlink::gateway {

class ReaderObserver {
public:
    virtual ~ReaderObserver() = default;
    virtual void OnTags(const std::string &reader, std::vector<TagRead> &&tags) = 0;
    virtual void OnEvents(const std::string &reader, std::vector<ReaderEvent> &&events) = 0;
    // `reason` says why a reader is offline ("" when online).
    virtual void OnStatus(const std::string &reader, bool online, const std::string &reason) = 0;
};

} // namespace rfidlink::gateway
