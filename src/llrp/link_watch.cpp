// Link generations and the down signal of the current link.
#include "llrp/link_watch.h"

namespace rfidlink::llrp {

// Numbers the links and keeps the first failure of the current one, with flag, reason and event
// changed together under the lock.
LinkWatch::LinkWatch() : m_down(platform::EventObject::CreateRequired(true)) {}

void LinkWatch::Begin()
{
    std::lock_guard lock(m_lock);
    ++m_link;
    m_isDown = false;
    m_reason.clear();
    m_down->Reset();
}

uint64_t LinkWatch::Current() const
{
    std::lock_guard lock(m_lock);
    return m_link;
}

bool LinkWatch::Fail(uint64_t link, std::string reason)
{
    std::lock_guard lock(m_lock);
    // A failure seen on link 3 is ignored once link 4 has begun.
    if (link != m_link || m_isDown)
        return false;
    m_isDown = true;
    m_reason = std::move(reason);
    m_down->Set();
    return true;
}

bool LinkWatch::FailCurrent(std::string reason)
{
    // The lock is free between both calls; if Begin intervenes, Fail returns false.
    return Fail(Current(), std::move(reason));
}

bool LinkWatch::IsDown() const
{
    std::lock_guard lock(m_lock);
    return m_isDown;
}

std::string LinkWatch::Reason() const
{
    std::lock_guard lock(m_lock);
    return m_reason;
}

} // namespace rfidlink::llrp
