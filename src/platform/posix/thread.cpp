/*
 * Starts POSIX threads by passing the function and its argument in a small heap record, which the
 * new thread copies and frees before it runs the body. The detached start builds on the joinable
 * one and adds a record of its own.
 */
#include "platform/thread.h"

#include <new>
#include <pthread.h>

namespace ox::platform {

namespace {
struct Body {
    ThreadBody fn;
    void* arg;
};

void* Trampoline(void* p) {
    Body b = *static_cast<Body*>(p);
    delete static_cast<Body*>(p);
    b.fn(b.arg);
    return nullptr;
}

struct Detached {
    ThreadFn fn;
    uint32_t arg;
};

void RunDetached(void* p) {
    Detached d = *static_cast<Detached*>(p);
    delete static_cast<Detached*>(p);
    d.fn(d.arg);
}
}  // namespace

int32_t StartThread(ThreadHandle* out, ThreadBody fn, void* arg) {
    Body* b = new (std::nothrow) Body{fn, arg};
    if (b == nullptr) return 12;  // ENOMEM
    pthread_t t;
    int rc = ::pthread_create(&t, nullptr, Trampoline, b);
    if (rc != 0) {
        // No thread exists to free the record, so it still belongs to this call.
        delete b;
        return rc;
    }
    *out = static_cast<ThreadHandle>(t);
    return 0;
}

void JoinThread(ThreadHandle thread) { ::pthread_join(static_cast<pthread_t>(thread), nullptr); }

int32_t StartDetachedThread(ThreadFn fn, uint32_t arg) {
    Detached* d = new (std::nothrow) Detached{fn, arg};
    if (d == nullptr) return 12;  // ENOMEM
    ThreadHandle t = 0;
    int32_t rc = StartThread(&t, RunDetached, d);
    if (rc != 0) {
        // StartThread has freed only its own record; RunDetached never ran to free this one.
        delete d;
        return rc;
    }
    ::pthread_detach(static_cast<pthread_t>(t));
    return 0;
}

}  // namespace ox::platform
