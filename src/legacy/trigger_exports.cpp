// Turning the handheld's trigger into window messages or callbacks.
#include "legacy/entry_frame.h"
#include "legacy/handle_bookkeeping.h"
#include "legacy/read_commands.h"

using namespace rfidlink::legacy;

namespace {

// Releasing the trigger pauses continuous reading; pressing it does not resume it.
std::function<void()> PauseOnRelease(ReaderContext &context)
{
    // Holds the context by reference, so the context must outlive every call. It runs on the
    // trigger thread, before the status is delivered.
    return [&context] { PauseReadingNow(context); };
}

} // namespace

RFIDLINK_API RFID_STATUS RFID_EnableTriggerMessage(RFID_HANDLE32 *phTrigger, RFID_HANDLE32 hHandle,
                                                   BOOL enable, RFID_WINDOW window, uint32_t message,
                                                   uint32_t triggerMask)
{
    if (!IsRegistered(hHandle, HandleKind::Reader))
        return RFID_INVALID_HANDLE;
    // Window and message are required even when disabling, unlike the callback in the other form.
    if (phTrigger == nullptr || window == nullptr || message == 0)
        return RFID_PARAM_ERROR;
    return InFrame(hHandle, OpenCheck::None, [&](EntryFrame &frame) -> RFID_STATUS {
        ReaderContext &context = frame.context();
        TriggerSupport &trigger = context.bookkeeping->trigger;
        // Tested before *phTrigger is cleared, so this refusal leaves the caller's value alone.
        if (!trigger.HasLibrary())
            return RFID_PARAM_ERROR;
        *phTrigger = 0;
        // Enabling twice, or disabling what does not run, is refused as the callback form does.
        if (enable != FALSE) {
            // Start would refuse a second thread too, but that would come back as
            // RFID_UNKNOWN_ERROR.
            if (trigger.Running())
                return RFID_PARAM_ERROR;
            // The null callback makes the thread post the window message. Start succeeds once the
            // thread exists, even if the library refused the registration, so success can come
            // with a *phTrigger of 0.
            if (!trigger.Start(triggerMask, {nullptr, window, message}, PauseOnRelease(context)))
                return RFID_UNKNOWN_ERROR;
        } else {
            if (!trigger.Running())
                return RFID_PARAM_ERROR;
            // Stop drops the thread state, so Registration() below gives 0.
            if (!trigger.Stop())
                return RFID_UNKNOWN_ERROR;
        }
        *phTrigger = trigger.Registration();
        return RFID_SUCCESS;
    });
}

RFIDLINK_API RFID_STATUS RFID_EnableTriggerCallback(RFID_HANDLE32 *phTrigger, RFID_HANDLE32 hHandle,
                                                    BOOL enable, RFID_TRIGGER_CALLBACK callback,
                                                    uint32_t triggerMask)
{
    if (!IsRegistered(hHandle, HandleKind::Reader))
        return RFID_INVALID_HANDLE;
    // Disabling needs no callback.
    if ((enable != FALSE && callback == nullptr) || phTrigger == nullptr)
        return RFID_PARAM_ERROR;
    return InFrame(hHandle, OpenCheck::None, [&](EntryFrame &frame) -> RFID_STATUS {
        ReaderContext &context = frame.context();
        TriggerSupport &trigger = context.bookkeeping->trigger;
        *phTrigger = 0;
        if (enable == FALSE) {
            // From inside the callback too: the thread ends once the callback returns.
            if (!trigger.Stop())
                return RFID_PARAM_ERROR;
        } else {
            if (trigger.Running())
                return RFID_PARAM_ERROR;
            // There is no library test in this form: without one the thread still starts and the
            // registration is 0.
            if (!trigger.Start(triggerMask, {callback, nullptr, 0}, PauseOnRelease(context)))
                return RFID_PARAM_ERROR;
        }
        *phTrigger = trigger.Registration();
        return RFID_SUCCESS;
    });
}
