#pragma once
// The deadlock guard of the headless window. A real window performs every control access on
// the user-interface thread, so a worker that touches a control while it holds a lock of a
// shared service (FtpClient's, say) can freeze the program: the user-interface thread may be
// waiting for that very lock. The headless window never waits, so it cannot show that
// deadlock; instead every control access checks the calling thread's count of held locks
// (platform/threads/held_locks.h) and records an access made under a lock. The system test
// fixture fails the test that made one.

#include <string>

namespace lumaro::ui::headless {

// Called by the controls on every access.
void noteControlAccess();

// How many accesses were made under a lock since the last reset, process-wide.
int accessesUnderLock();
void resetAccessesUnderLock();

}  // namespace lumaro::ui::headless
