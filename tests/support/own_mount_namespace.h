#pragma once

// A normal user may not mount, so the file tests that need a full or a
// read-only medium of their own could not run for one. In a user namespace
// of its own the test process may mount, like root, on what it owns. It
// keeps its uid and gid there and drops every capability but CAP_SYS_ADMIN,
// which it needs to mount. That one is broad, but inside a namespace of the
// user's own it reaches nothing the user does not own, and it does not pass
// permission bits (CAP_DAC_OVERRIDE does, and is dropped): they stop the
// process exactly as they stop the user.
//
// A process can enter a user namespace only while it has a single thread:
// call this first thing in main(), before QApplication starts any.

#include <linux/capability.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace holelayout::testing {

namespace detail {

inline bool writeProcFile(const char* path, const std::string& text, std::string& error) {
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr) {
        error = std::string(path) + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fputs(text.c_str(), file) >= 0;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = std::string(path) + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

inline bool keepOnlyMountCapability(std::string& error) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    data[CAP_TO_INDEX(CAP_SYS_ADMIN)].effective = CAP_TO_MASK(CAP_SYS_ADMIN);
    data[CAP_TO_INDEX(CAP_SYS_ADMIN)].permitted = CAP_TO_MASK(CAP_SYS_ADMIN);
    if (syscall(SYS_capset, &header, data) != 0) {
        error = std::string("capset: ") + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace detail

// For a process that is not root: enters a user and mount namespace of its
// own as described above. False, with the reason in error, when the system
// does not allow it; the tests that need a medium of their own then skip.
inline bool enterOwnMountNamespace(std::string& error) {
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        error = std::string("unshare: ") + std::strerror(errno);
        return false;
    }
    // The process is in the namespace now. Set up in part, it would see its
    // own files as nobody's and keep every capability: a failure ends it.
    const bool ready =
        detail::writeProcFile("/proc/self/setgroups", "deny", error) &&
        detail::writeProcFile("/proc/self/uid_map",
                              std::to_string(uid) + " " + std::to_string(uid) + " 1", error) &&
        detail::writeProcFile("/proc/self/gid_map",
                              std::to_string(gid) + " " + std::to_string(gid) + " 1", error) &&
        detail::keepOnlyMountCapability(error);
    if (!ready) {
        std::fprintf(stderr, "setting up the user namespace failed: %s\n", error.c_str());
        std::_Exit(1);
    }
    return true;
}

}  // namespace holelayout::testing
