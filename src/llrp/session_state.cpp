// State changes of one LLRP session, each one step under the state lock.
#include "llrp/session_state.h"

#include <utility>

namespace rfidlink::llrp {

// Keeps the current and the previous state as a pair that changes together, so a conditional move
// tests and writes in one hold of the lock and no other thread can slip in between. Current and
// Previous lock separately, so values from two calls may straddle a change.
uint32_t SessionState::Current() const
{
    std::lock_guard lock(m_lock);
    return m_current;
}

uint32_t SessionState::Previous() const
{
    std::lock_guard lock(m_lock);
    return m_previous;
}

void SessionState::Move(uint32_t to)
{
    std::lock_guard lock(m_lock);
    m_previous = std::exchange(m_current, to);
}

bool SessionState::MoveFrom(uint32_t from, uint32_t to)
{
    std::lock_guard lock(m_lock);
    if (m_current != from)
        return false;
    m_previous = std::exchange(m_current, to);
    return true;
}

std::optional<uint32_t> SessionState::MoveUnlessClosed(uint32_t to)
{
    std::lock_guard lock(m_lock);
    // From Closing (7), a move to Closed passes and returns 7, while another move to Closing gets
    // nullopt and leaves both states untouched.
    if (m_current == Closed || (to == Closing && m_current == Closing))
        return std::nullopt;
    m_previous = std::exchange(m_current, to);
    return m_previous;
}

void SessionState::SwapWithPrevious()
{
    std::lock_guard lock(m_lock);
    std::swap(m_current, m_previous);
}

void SessionState::Reset()
{
    std::lock_guard lock(m_lock);
    m_current = Idle;
    m_previous = Idle;
}

} // namespace rfidlink::llrp
