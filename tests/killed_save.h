// A save killed part way: runs a save in a child process that is killed with
// SIGKILL just before the save's step `k` (0 is the first step any file save
// takes: see SaveStep), so that the files are left as a real kill at that
// moment leaves them.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/os/file_io.h"

namespace killed_save {
inline int killAt = -1, taken = 0;
inline void KillAtStep(SaveStep, const std::string&) {
    if (taken++ == killAt) ::raise(SIGKILL);
}
}  // namespace killed_save

// False when the save ended before step `k` (it ran to its end).
inline bool SaveKilledAt(int k, const std::function<void()>& save) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        killed_save::killAt = k;
        SetSaveStepHook(killed_save::KillAtStep);
        save();
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}
