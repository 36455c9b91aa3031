/*
 * A stand-in for the terminal's trigger library, loaded by the tests through
 * RFIDLINK_TRIGGER_LIB. The test moves the trigger with FakeTrigger_Change:
 * the library then sets the named event it was registered with, through the
 * named-event calls the process already has (librfidlink's own), as the real
 * library does.
 */
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdint.h>
#include <string.h>
#include <time.h>

#define FAKE_EXPORT __attribute__((visibility("default")))

typedef void *NamedEventHandle;
typedef NamedEventHandle (*OpenNamedEventFunction)(const char *name);
typedef int32_t (*SetNamedEventFunction)(NamedEventHandle event);
typedef void (*CloseNamedEventFunction)(NamedEventHandle event);

enum { kRegistration = 0x5A, kNameCapacity = 64 };

static atomic_uint g_status;
static atomic_uint g_mask;
static atomic_int g_opens;
static atomic_int g_registered;
static char g_eventName[kNameCapacity];
/* Signalled whenever the library is closed or a registration goes. */
static pthread_mutex_t g_idleLock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t g_idleChanged = PTHREAD_COND_INITIALIZER;

static void SignalIdle(void)
{
    pthread_mutex_lock(&g_idleLock);
    pthread_cond_broadcast(&g_idleChanged);
    pthread_mutex_unlock(&g_idleLock);
}

/* A function of the program (ISO C has no cast from dlsym's pointer to a function pointer). */
static void Lookup(const char *name, void *function, size_t size)
{
    void *symbol = dlsym(RTLD_DEFAULT, name);
    if (symbol != NULL && size == sizeof symbol)
        memcpy(function, &symbol, size);
}

FAKE_EXPORT uint32_t TVX_Open(void)
{
    atomic_fetch_add(&g_opens, 1);
    return 0;
}

FAKE_EXPORT uint32_t TVX_Close(void)
{
    atomic_fetch_sub(&g_opens, 1);
    SignalIdle();
    return 0;
}

FAKE_EXPORT uint32_t TVX_RegisterTriggerEvent(uint32_t mask, uint32_t reserved, const char *eventName,
                                              uint32_t *registration)
{
    if (reserved != 0 || eventName == NULL || registration == NULL || strlen(eventName) >= kNameCapacity)
        return 1;
    strcpy(g_eventName, eventName);
    atomic_store(&g_mask, mask);
    atomic_store(&g_registered, 1);
    *registration = kRegistration;
    return 0;
}

FAKE_EXPORT uint32_t TVX_GetLastTriggerStatus(uint32_t registration, uint32_t *status)
{
    if (registration != kRegistration || status == NULL)
        return 1;
    *status = atomic_load(&g_status);
    return 0;
}

FAKE_EXPORT uint32_t TVX_DeregisterTrigger(uint32_t registration)
{
    if (registration != kRegistration || !atomic_exchange(&g_registered, 0))
        return 1;
    SignalIdle();
    return 0;
}

FAKE_EXPORT void TVX_GetConfigurationData(void) {}

/* The trigger changes to `status`; 0 when the registered event was set. */
FAKE_EXPORT int FakeTrigger_Change(uint32_t status)
{
    atomic_store(&g_status, status);
    if (!atomic_load(&g_registered))
        return 1;
    OpenNamedEventFunction openEvent = NULL;
    SetNamedEventFunction setEvent = NULL;
    CloseNamedEventFunction closeEvent = NULL;
    Lookup("RFID_OpenNamedEventA", &openEvent, sizeof openEvent);
    Lookup("RFID_SetNamedEvent", &setEvent, sizeof setEvent);
    Lookup("RFID_CloseNamedEvent", &closeEvent, sizeof closeEvent);
    if (openEvent == NULL || setEvent == NULL || closeEvent == NULL)
        return 2;
    NamedEventHandle event = openEvent(g_eventName);
    if (event == NULL)
        return 3;
    const int32_t set = setEvent(event);
    closeEvent(event);
    return set ? 0 : 4;
}

FAKE_EXPORT uint32_t FakeTrigger_Mask(void)
{
    return atomic_load(&g_mask);
}

/* Opens not matched by a close, and whether a registration is held. */
FAKE_EXPORT int FakeTrigger_Opens(void)
{
    return atomic_load(&g_opens);
}

FAKE_EXPORT int FakeTrigger_Registered(void)
{
    return atomic_load(&g_registered);
}

/* Waits up to `timeoutMs` until no registration is held and every open was closed; 0 when so. */
FAKE_EXPORT int FakeTrigger_WaitIdle(uint32_t timeoutMs)
{
    struct timespec deadline;
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += (time_t)(timeoutMs / 1000);
    deadline.tv_nsec += (long)(timeoutMs % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    int result = 0;
    pthread_mutex_lock(&g_idleLock);
    while ((atomic_load(&g_opens) != 0 || atomic_load(&g_registered) != 0) && result != ETIMEDOUT)
        result = pthread_cond_timedwait(&g_idleChanged, &g_idleLock, &deadline);
    const int idle = atomic_load(&g_opens) == 0 && atomic_load(&g_registered) == 0;
    pthread_mutex_unlock(&g_idleLock);
    return idle ? 0 : 1;
}
