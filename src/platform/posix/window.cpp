/*
 * Provides message queues between threads, each with a mutex, a condition variable and a deque. A
 * queue's address serves as its handle and is looked up in a registry of live queues before it is
 * dereferenced. Where both locks are held, the registry's is taken first.
 */
#include "platform/window.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <unordered_set>

namespace ox::platform {

namespace {
struct Queue {
    std::mutex mu;
    std::condition_variable cv;
    std::deque<WindowMessage> items;
};

// Live queues; guards against posting to a pointer the program never made
// or already destroyed.  Leaked on purpose: receive threads may still post
// while the process exits.
std::mutex& RegistryMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}
std::unordered_set<void*>& Registry() {
    static auto* s = new std::unordered_set<void*>;
    return *s;
}
}  // namespace

void* CreateWindowQueue() {
    Queue* q = new (std::nothrow) Queue;
    if (q == nullptr) return nullptr;
    std::lock_guard<std::mutex> g(RegistryMutex());
    Registry().insert(q);
    return q;
}

bool PostWindowMessage(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    // Held until after the notify, so that DestroyWindowQueue cannot unregister and free the queue
    // halfway through a post.
    std::lock_guard<std::mutex> g(RegistryMutex());
    if (window == nullptr || Registry().count(window) == 0) return false;
    Queue* q = static_cast<Queue*>(window);
    {
        std::lock_guard<std::mutex> qg(q->mu);
        q->items.push_back({message, wparam, lparam});
    }
    q->cv.notify_one();
    return true;
}

// Returns 1 with a message, 0 when the time runs out and -1 for an unknown queue. The registry
// lock is released before the wait, because holding it would block the very post that ends the
// wait.
int32_t TakeWindowMessage(void* window, WindowMessage* out, int32_t timeout_ms) {
    Queue* q;
    {
        std::lock_guard<std::mutex> g(RegistryMutex());
        if (window == nullptr || Registry().count(window) == 0) return -1;
        q = static_cast<Queue*>(window);
    }
    std::unique_lock<std::mutex> l(q->mu);
    auto ready = [q] { return !q->items.empty(); };
    if (timeout_ms < 0) {
        q->cv.wait(l, ready);
    } else if (timeout_ms == 0) {
        if (!ready()) return 0;  // a look without a timed wait (and its system calls)
    } else if (!q->cv.wait_for(l, std::chrono::milliseconds(timeout_ms), ready)) {
        return 0;
    }
    *out = q->items.front();
    q->items.pop_front();
    return 1;
}

void DestroyWindowQueue(void* window) {
    {
        std::lock_guard<std::mutex> g(RegistryMutex());
        // The erase doubles as the check that the queue is live, so an unregistered pointer is
        // never deleted.
        if (window == nullptr || Registry().erase(window) == 0) return;
    }
    delete static_cast<Queue*>(window);
}

}  // namespace ox::platform
