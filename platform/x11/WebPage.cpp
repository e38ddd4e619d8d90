#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>

#include "platform/SystemServices.h"

extern char** environ;

namespace platform {

// posix_spawn starts a program without copying the host's process (which
// may hold gigabytes, dozens of threads and their locks) as fork would. The
// launcher goes through a shell that puts it in the background and ends at
// once: the launcher, orphaned, runs on without us waiting for it, and the
// shell, reaped here within moments, leaves no zombie in the host.
void openWebPage(const char* address)
{
    if (!address) return;
    char* const argv[] = {
        const_cast<char*>("sh"), const_cast<char*>("-c"),    const_cast<char*>("xdg-open \"$1\" >/dev/null 2>&1 &"),
        const_cast<char*>("sh"), const_cast<char*>(address), nullptr};
    pid_t shell = 0;
    if (posix_spawn(&shell, "/bin/sh", nullptr, nullptr, argv, environ) != 0) return;
    int status = 0;
    while (waitpid(shell, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace platform
