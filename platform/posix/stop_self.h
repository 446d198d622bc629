// Stopping from inside a SIGTSTP handler, as the signal's default action
// would: shared by the console and the stand-in game, which each give the
// terminal back before and take it again after. Async-signal-safe, and
// needs nothing else of the platform.
#pragma once

namespace console {

// Stops the process (SIGTSTP at its default action, unblocked, raised)
// and returns once it is continued, with the handler that was in place
// put back.
void StopSelf();

}  // namespace console
