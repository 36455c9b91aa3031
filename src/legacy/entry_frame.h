// The frame every legacy call of a reader handle runs in: the handle check,
// the handle lock (500 ms, else busy) and the check of the system-wide open
// flag. The lock is released when the frame goes.
#pragma once

#include "legacy/handle_table.h"

namespace rfidlink::legacy {

enum class OpenCheck : uint8_t {
    None,
    MustBeOpen,   // the reader must be open (else RFID_PORT_OPEN_ERROR)
    MustBeClosed, // no reader may be open in the system (else RFID_ENGINE_BUSY)
};

class EntryFrame {
public:
    EntryFrame(RFID_HANDLE32 handle, OpenCheck check, std::chrono::milliseconds wait = kHandleWait)
    {
        m_context = LookupReader(handle);
        if (!m_context) {
            m_status = RFID_INVALID_HANDLE;
            return;
        }
        m_lock = std::unique_lock(m_context->handleMutex, wait);
        if (!m_lock.owns_lock()) {
            m_status = RFID_ENGINE_BUSY;
            return;
        }
        // Looked up just before RFID_Close took the handle away.
        if (m_context->closed) {
            m_lock.unlock();
            m_status = RFID_INVALID_HANDLE;
            return;
        }
        const bool open = m_context->shared->OpenFlag() != 0;
        if (check == OpenCheck::MustBeOpen && !open)
            m_status = RFID_PORT_OPEN_ERROR;
        else if (check == OpenCheck::MustBeClosed && open)
            m_status = RFID_ENGINE_BUSY;
        if (m_status != RFID_SUCCESS)
            m_lock.unlock();
    }

    RFID_STATUS status() const { return m_status; }
    ReaderContext &context() { return *m_context; }
    void Release()
    {
        if (m_lock.owns_lock())
            m_lock.unlock();
    }

private:
    std::shared_ptr<ReaderContext> m_context;
    std::unique_lock<HandleLock> m_lock;
    RFID_STATUS m_status = RFID_SUCCESS;
};

// Runs `body(frame)` in the frame of `handle`: the frame's refusal, or what
// the body answers. No exception leaves it: one is told as `onException`.
template <class Body>
RFID_STATUS InFrame(RFID_HANDLE32 handle, OpenCheck check, Body &&body,
                    RFID_STATUS onException = RFID_UNKNOWN_ERROR) noexcept
{
    try {
        EntryFrame frame(handle, check);
        if (frame.status() != RFID_SUCCESS)
            return frame.status();
        return body(frame);
    } catch (...) {
        return onException;
    }
}

} // namespace rfidlink::legacy
