// What the thread sanitizer must not report: races inside system libraries built without it.
//
// The suppressions name whose own calls to be ignored (called_from_lib: the memory and lock
// calls that the library itself makes), never a library merely found on a stack: a race on our
// own data stays reported even when a Qt event handler or a pcsc-lite call is further down the
// stack, which a "race:" suppression of the library would hide.
//
// pcsc-lite's client library keeps one process-wide copy of the readers' states and refreshes it
// under each context's own lock, so two threads with contexts of their own (the reader monitor's
// listing and the token watch's connection, or a test's observer) write it at the same time.
//
// Qt (and GLib, on which its event loop and thread pool run) hand memory between their own
// threads under their own locks, which the sanitizer cannot see: e.g. the icon drawn at start-up
// by Qt's thread pool. The window's test programs ignore them too (WITH_QT_WINDOW). Our events
// posted to the window from other threads tell the sanitizer of their hand-over themselves
// (app/event_handover.h).
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libpcsclite.so.1\n"
#if defined(WITH_QT_WINDOW)
           "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Widgets.so.6\n"
           "called_from_lib:libglib-2.0.so.0\n"
#endif
        ;
}
#endif
