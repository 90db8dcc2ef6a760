#include "platform/thread.h"

#include <new>
#include <pthread.h>

namespace ox::platform {

namespace {
struct Start {
    ThreadFn fn;
    uint32_t arg;
};

void* Trampoline(void* p) {
    Start s = *static_cast<Start*>(p);
    delete static_cast<Start*>(p);
    s.fn(s.arg);
    return nullptr;
}
}  // namespace

int32_t StartDetachedThread(ThreadFn fn, uint32_t arg) {
    Start* s = new (std::nothrow) Start{fn, arg};
    if (s == nullptr) return 12;  // ENOMEM
    pthread_t t;
    int rc = ::pthread_create(&t, nullptr, Trampoline, s);
    if (rc != 0) {
        delete s;
        return rc;
    }
    ::pthread_detach(t);
    return 0;
}

}  // namespace ox::platform
