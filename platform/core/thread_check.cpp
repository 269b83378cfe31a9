/*
 * Keeps one process-wide violation handler behind a mutex and calls it, or prints and aborts when
 * none is set.
 */
#include "platform/core/thread_check.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace fb {

namespace {
// Function-local statics are built on first use, so a check made during static initialisation
// finds them ready.
std::mutex& handler_mutex() {
    static std::mutex m;
    return m;
}
ThreadViolationHandler& handler_slot() {
    static ThreadViolationHandler h;
    return h;
}
}  // namespace

ThreadViolationHandler set_thread_violation_handler(ThreadViolationHandler handler) {
    std::lock_guard lock(handler_mutex());
    ThreadViolationHandler old = std::move(handler_slot());
    handler_slot() = std::move(handler);
    return old;
}

void report_thread_violation(std::string_view what) {
    // Calling a copy with the lock released lets the handler itself install another one.
    ThreadViolationHandler handler;
    {
        std::lock_guard lock(handler_mutex());
        handler = handler_slot();
    }
    if (handler) {
        handler(what);
        return;
    }
    const std::string text(what);
    std::fprintf(stderr, "farebox: %s touched from a thread other than the main thread\n",
                 text.c_str());
    std::abort();
}

}  // namespace fb
