#pragma once
// What the kernel says of a thread's turns: its slice as the kernel reports it (struct
// sched_attr's runtime: for the fair classes, the slice the thread asked for, else the kernel's).

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

namespace schedslice {

struct Attr {
    uint32_t size, policy;
    uint64_t flags;
    int32_t nice;
    uint32_t priority;
    uint64_t runtime, deadline, period;
    uint32_t utilMin, utilMax;
};

// The thread's slice in ns; -1 when there is no such thread.
inline int64_t SliceNs(pid_t tid) {
    Attr a{};
    if (syscall(SYS_sched_getattr, tid, &a, sizeof a, 0) != 0)
        return -1;
    return int64_t(a.runtime);
}

inline int NiceOf(pid_t tid) {
    return getpriority(PRIO_PROCESS, id_t(tid));
}

// Linux 6.12 and later keep a thread's own slice (earlier kernels accept the request and drop it).
inline bool KernelKeepsSlices() {
    utsname u{};
    int major = 0, minor = 0;
    return uname(&u) == 0 && std::sscanf(u.release, "%d.%d", &major, &minor) == 2 &&
           (major > 6 || (major == 6 && minor >= 12));
}

} // namespace schedslice
