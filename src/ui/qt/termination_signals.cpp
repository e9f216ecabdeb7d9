/*
 * Turns SIGTERM, SIGINT and SIGHUP into calls on the UI thread through a self-pipe: the handler
 * writes one byte per signal, and a socket notifier on the pipe's read end runs the current action
 * once per byte. catchTerminationSignals must create the pipe first; onTerminationSignal then sets
 * the action and creates the notifier on its first call.
 */
#include "ui/qt/termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>

namespace lumaro::ui::qt {

namespace {

// The handler may only do what is safe inside a signal handler: it writes one byte to a pipe,
// and the event loop reads it.
int g_pipe[2] = {-1, -1};

void noteSignal(int) {
    // Saves errno, which write may change under the interrupted code.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

std::function<void()>& action() {
    static std::function<void()> act;
    return act;
}

}  // namespace

void catchTerminationSignals() {
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    struct sigaction handler {};
    handler.sa_handler = noteSignal;
    sigemptyset(&handler.sa_mask);
    handler.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(signal, &handler, nullptr);
    }
}

void onTerminationSignal(std::function<void()> act) {
    action() = std::move(act);
    static QSocketNotifier* notifier = nullptr;
    if (notifier != nullptr || g_pipe[0] < 0) {
        return;
    }
    notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char bytes[16];
        ssize_t n = 0;
        // The read end is non-blocking, so draining ends once the pipe is empty.
        while ((n = ::read(g_pipe[0], bytes, sizeof bytes)) > 0) {
            for (ssize_t i = 0; i < n; ++i) {
                if (action()) {
                    action()();
                }
            }
        }
    });
}

}  // namespace lumaro::ui::qt
