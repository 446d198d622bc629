#include "platform/posix/stop_self.h"

#include <csignal>

namespace console {

void StopSelf() {
    struct sigaction stopping{}, handler{};
    stopping.sa_handler = SIG_DFL;
    sigemptyset(&stopping.sa_mask);
    sigaction(SIGTSTP, &stopping, &handler);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);
    // Continued.
    sigaction(SIGTSTP, &handler, nullptr);
}

}  // namespace console
