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

namespace ox::platform {

namespace {
struct Body {
    ThreadBody fn;
    void* arg;
};

void* BodyTrampoline(void* p) {
    Body b = *static_cast<Body*>(p);
    delete static_cast<Body*>(p);
    b.fn(b.arg);
    return nullptr;
}
}  // namespace

int32_t StartThread(ThreadHandle* out, ThreadBody fn, void* arg) {
    Body* b = new (std::nothrow) Body{fn, arg};
    if (b == nullptr) return 12;  // ENOMEM
    pthread_t t;
    int rc = ::pthread_create(&t, nullptr, BodyTrampoline, b);
    if (rc != 0) {
        delete b;
        return rc;
    }
    *out = static_cast<ThreadHandle>(t);
    return 0;
}

void JoinThread(ThreadHandle thread) { ::pthread_join(static_cast<pthread_t>(thread), nullptr); }

}  // namespace ox::platform
