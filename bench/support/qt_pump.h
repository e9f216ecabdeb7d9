#pragma once
// Turns the Qt event loop until `done` holds, as the program's loop would while workers and
// posted view updates run.
#include <QCoreApplication>
#include <functional>

namespace lumaro::bench {

inline void pumpUntil(const std::function<bool()>& done) {
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

}  // namespace lumaro::bench
