// Events that a background thread posts to the window reach the UI thread through Qt's event
// queue, whose lock (futex based, in a library built without the thread sanitizer) the sanitizer
// cannot see. These tell it that an event is made before it is delivered, so that it checks our
// own data on that path instead of taking the hand-over itself for a race. No code elsewhere.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define ONDREL_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ONDREL_TSAN 1
#endif
#endif

#if defined(ONDREL_TSAN)
#include <sanitizer/tsan_interface.h>
// The posting thread, once the event is made and before it is posted.
inline void EventHandedOver(const void* event) {
    __tsan_release(const_cast<void*>(event));
}
// The UI thread, as the event arrives and before anything of it is read.
inline void EventTakenOver(const void* event) {
    __tsan_acquire(const_cast<void*>(event));
}
#else
inline void EventHandedOver(const void*) {}
inline void EventTakenOver(const void*) {}
#endif
