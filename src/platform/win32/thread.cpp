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
