/*
 * Starts threads with _beginthreadex and joins or detaches them. The function and its argument
 * travel in a small heap block, which the new thread copies and frees before it runs the body; if
 * the start fails, the starter frees it instead. A detached start passes a second such block as
 * the argument and closes the thread handle at once.
 */
#include "platform/thread.h"

#include <windows.h>
#include <process.h>

#include <cerrno>
#include <new>

namespace ox::platform {

namespace {
struct Body {
    ThreadBody fn;
    void* arg;
};

unsigned __stdcall Trampoline(void* p) {
    Body b = *static_cast<Body*>(p);
    delete static_cast<Body*>(p);
    b.fn(b.arg);
    return 0;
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

// The C runtime's thread start, default stack, no creation flags.
int32_t StartThread(ThreadHandle* out, ThreadBody fn, void* arg) {
    Body* b = new (std::nothrow) Body{fn, arg};
    if (b == nullptr) return ENOMEM;
    uintptr_t h = ::_beginthreadex(nullptr, 0, Trampoline, b, 0, nullptr);
    if (h == 0) {
        // Taken before delete can disturb errno; a zero becomes EAGAIN, so a failed start is not
        // reported as success.
        int err = errno;
        delete b;
        return err != 0 ? err : EAGAIN;
    }
    *out = static_cast<ThreadHandle>(h);
    return 0;
}

void JoinThread(ThreadHandle thread) {
    HANDLE h = reinterpret_cast<HANDLE>(thread);
    ::WaitForSingleObject(h, INFINITE);
    ::CloseHandle(h);
}

int32_t StartDetachedThread(ThreadFn fn, uint32_t arg) {
    Detached* d = new (std::nothrow) Detached{fn, arg};
    if (d == nullptr) return ENOMEM;
    ThreadHandle t = 0;
    int32_t rc = StartThread(&t, RunDetached, d);
    if (rc != 0) {
        delete d;
        return rc;
    }
    ::CloseHandle(reinterpret_cast<HANDLE>(t));
    return 0;
}

}  // namespace ox::platform
