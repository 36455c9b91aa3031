// Thread names through pthreads, cut to the 15 characters Linux keeps.
#include "platform/thread_name.h"

#include <pthread.h>

#include <cstring>

namespace rfidlink::platform {

void NameThisThread(const char *name)
{
    char kept[16] = {};
    std::strncpy(kept, name, sizeof kept - 1);
    pthread_setname_np(pthread_self(), kept);
}

} // namespace rfidlink::platform
