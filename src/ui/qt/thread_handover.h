#pragma once
// Marks an object that passes from one thread to another through Qt's own queues, for
// ThreadSanitizer. Qt is not built with the sanitizer, so the lock inside its event queue is
// invisible to it, and every such hand-over would be reported as a race. In other builds the
// marks are nothing.

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace lumaro::ui::qt {

// Called by the sending thread just before the object goes into Qt's queue.
inline void markHandedOver(void* object) {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(object);
#else
    (void)object;
#endif
}

// Called by the receiving thread before it first touches the object.
inline void markTakenOver(void* object) {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(object);
#else
    (void)object;
#endif
}

}  // namespace lumaro::ui::qt
