#include "platform/thread.h"

#include <windows.h>
#include <process.h>

#include <cerrno>
#include <new>

namespace ox::platform {

namespace {
struct Start {
    ThreadFn fn;
    uint32_t arg;
};

unsigned __stdcall Trampoline(void* p) {
    Start s = *static_cast<Start*>(p);
    delete static_cast<Start*>(p);
    s.fn(s.arg);
    return 0;
}
}  // namespace

int32_t StartDetachedThread(ThreadFn fn, uint32_t arg) {
    Start* s = new (std::nothrow) Start{fn, arg};
    if (s == nullptr) return ENOMEM;
    uintptr_t h = ::_beginthreadex(nullptr, 0, Trampoline, s, 0, nullptr);
    if (h == 0) {
        int err = errno;
        delete s;
        return err != 0 ? err : EAGAIN;
    }
    ::CloseHandle(reinterpret_cast<HANDLE>(h));
    return 0;
}

}  // namespace ox::platform

namespace ox::platform {

namespace {
struct Body {
    ThreadBody fn;
    void* arg;
};

DWORD WINAPI BodyTrampoline(void* p) {
    Body b = *static_cast<Body*>(p);
    delete static_cast<Body*>(p);
    b.fn(b.arg);
    return 0;
}
}  // namespace

int32_t StartThread(ThreadHandle* out, ThreadBody fn, void* arg) {
    Body* b = new (std::nothrow) Body{fn, arg};
    if (b == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
    HANDLE h = ::CreateThread(nullptr, 0, BodyTrampoline, b, 0, nullptr);
    if (h == nullptr) {
        DWORD err = ::GetLastError();
        delete b;
        return err != 0 ? static_cast<int32_t>(err) : ERROR_NOT_ENOUGH_MEMORY;
    }
    *out = reinterpret_cast<ThreadHandle>(h);
    return 0;
}

void JoinThread(ThreadHandle thread) {
    HANDLE h = reinterpret_cast<HANDLE>(thread);
    ::WaitForSingleObject(h, INFINITE);
    ::CloseHandle(h);
}

}  // namespace ox::platform
