// Hand-offs between threads through libraries that ThreadSanitizer cannot see into.
//
// Qt's thread pool and its queued events pass work between threads under QMutex and
// QWaitCondition, which wait on futexes; a Qt that was not built with ThreadSanitizer
// gives it no sign of that ordering, so the captures of a task written by the thread
// that starts it and read by the pool thread look like a race. HandOver() just before
// QThreadPool::start or a queued QMetaObject::invokeMethod, and TakeOver() first thing
// in the task or the queued call, tell ThreadSanitizer what the library's lock already
// guarantees: everything before the hand-off happens before everything after the take-
// over. One token serves every hand-off, as one pool lock and one event queue lock do.
// In every other build both are empty.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define QV_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QV_THREAD_SANITIZER 1
#endif
#endif

#ifdef QV_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace qv {

#ifdef QV_THREAD_SANITIZER
inline char gHandOverToken;
inline void HandOver() { __tsan_release(&gHandOverToken); }
inline void TakeOver() { __tsan_acquire(&gHandOverToken); }
#else
inline void HandOver() {}
inline void TakeOver() {}
#endif

}  // namespace qv
