#include "arena/launcher/seccomp_policy.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/falloc.h>
#include <linux/seccomp.h>
#include <linux/sockios.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace arena::launch {

namespace {

// Calls denied whatever their arguments. Everything else is allowed: a
// program in C, C++, Python or Java needs none of these.
struct DeniedCall {
    const char *name;
    int error;
    const char *reason;
};

constexpr DeniedCall kDeniedCalls[] = {
    // Reaching into other processes: the launcher runs under the program's
    // own user where there is no other, and keeps the turn's time and the
    // arena's control socket.
    {"ptrace", EPERM, "inspects and steers another process"},
    {"process_vm_readv", EPERM, "reads another process's memory"},
    {"process_vm_writev", EPERM, "writes another process's memory"},
    {"pidfd_getfd", EPERM, "copies a descriptor out of another process"},
    {"pidfd_send_signal", EPERM, "signals a process through a descriptor of its /proc folder"},
    {"tkill", EPERM, "signals a thread by its id alone; tgkill names its process too"},
    // Keyrings outlive a program and belong to its user: through them a
    // secret could pass from game to game or run to run, or the organiser's
    // could be read; and every keyring a program made would count against
    // its user's small quota of keys (the organiser's, but in root's
    // sandbox). No program makes, reads or uses a key, nor its launcher
    // once it has set the seat up.
    {"add_key", EPERM, "adds a key to a keyring"},
    {"request_key", EPERM, "looks up a key"},
    {"keyctl", EPERM, "reads, changes, links or makes keys and keyrings"},
    // Each game slot keeps to processors of its own.
    {"sched_setaffinity", EPERM, "moves a process to other processors"},
    // New namespaces would give a program capabilities inside them, and
    // ways around its sandbox and limits.
    {"unshare", EPERM, "makes new namespaces"},
    {"setns", EPERM, "joins other namespaces"},
    // Its flags lie in memory, which a filter cannot read: the C library
    // then falls back to clone, whose flags are checked below.
    {"clone3", ENOSYS, "makes a process with flags the filter cannot see"},
    // What a program sees of the file system is its sandbox's choice.
    {"mount", EPERM, "mounts a file system"},
    {"umount2", EPERM, "unmounts one"},
    {"pivot_root", EPERM, "changes the root"},
    {"fsopen", EPERM, "mounts a file system"},
    {"fsconfig", EPERM, "mounts a file system"},
    {"fsmount", EPERM, "mounts a file system"},
    {"fspick", EPERM, "changes a mounted file system"},
    {"move_mount", EPERM, "moves a mount"},
    {"open_tree", EPERM, "copies a mount"},
    {"mount_setattr", EPERM, "changes a mount"},
    // The kernel's own ground.
    {"perf_event_open", EPERM, "observes other processes and the kernel"},
    {"bpf", EPERM, "loads programs into the kernel"},
    {"userfaultfd", EPERM, "lets a program hold the kernel up on its own memory"},
    {"io_uring_setup", EPERM, "runs calls that this filter never sees"},
    // Memory that outlives the program that made it, which no limit of the
    // program's counts.
    {"shmget", EPERM, "makes a shared memory segment"},
    {"msgget", EPERM, "makes a message queue"},
};

// Calls that change how another process is scheduled by the process id in
// argument `target`: a program could have its launcher run last of all, at
// its lowest priority, and so hold up the turn's clock. A target of 0 is
// the caller itself, which may still change its own.
struct AimedCall {
    const char *name;
    unsigned target;
    const char *reason;
};

constexpr AimedCall kAimedCalls[] = {
    {"sched_setscheduler", 0, "changes another process's scheduling policy"},
    {"sched_setparam", 0, "changes another process's scheduling priority"},
    {"sched_setattr", 0, "changes another process's scheduling"},
    {"setpriority", 1, "changes another process's nice value"},
    {"ioprio_set", 1, "changes another process's disk priority"},
};

// setpriority's and ioprio_set's `which` for every process of a user, the
// caller's own with a target of 0: its launcher's too, where it runs under
// the program's user.
constexpr int kPrioUser = 2;    // PRIO_USER
constexpr int kIoprioUser = 3;  // IOPRIO_WHO_USER

// Commands that make a descriptor signal a process of the program's choice
// when it becomes ready (its launcher, stopped or killed), or choose that
// signal: fcntl's, and the ioctls of sockets that do the same.
constexpr unsigned kSignalOwnerCommands[] = {F_SETOWN, F_SETOWN_EX, F_SETSIG};
constexpr unsigned kSignalOwnerIoctls[] = {FIOSETOWN, SIOCSPGRP};

// The ioctls that reserve disk space past a file's end, as fallocate with
// FALLOC_FL_KEEP_SIZE does, for any file system: FS_IOC_RESVSP and
// FS_IOC_RESVSP64, of a struct space_resv of 48 bytes, and of the 44 that
// the 32-bit ABI passes. The C library's headers do not name them.
constexpr unsigned kReserveIoctls[] = {
    _IOC(_IOC_WRITE, 'X', 40, 48),
    _IOC(_IOC_WRITE, 'X', 42, 48),
    _IOC(_IOC_WRITE, 'X', 40, 44),
    _IOC(_IOC_WRITE, 'X', 42, 44),
};

// The calls that change a file's mode, with the argument that holds it.
struct ModeCall {
    const char *name;
    unsigned mode;
};

constexpr ModeCall kModeCalls[] = {
    {"chmod", 1},
    {"fchmod", 1},
    {"fchmodat", 2},
    {"fchmodat2", 2},
};

// The namespace flags of clone(), each of which makes clone fail.
constexpr unsigned long kNamespaceFlags[] = {
    CLONE_NEWNS,   CLONE_NEWCGROUP, CLONE_NEWUTS, CLONE_NEWIPC,
    CLONE_NEWUSER, CLONE_NEWPID,    CLONE_NEWNET,
};

// Only the low 32 bits of a pid, command or `which` argument count.
constexpr scmp_datum_t kLow32 = 0xffffffffULL;

// A comparison of argument `index` of a call, its second value given even
// where the comparison has none.
scmp_arg_cmp argument(unsigned index, scmp_compare op, scmp_datum_t a, scmp_datum_t b = 0) {
    return scmp_arg_cmp{index, op, a, b};
}

scmp_datum_t pidDatum(pid_t pid) {
    return static_cast<scmp_datum_t>(static_cast<std::uint32_t>(pid));
}

class Filter {
public:
    Filter() : context(seccomp_init(SCMP_ACT_ALLOW)) {}
    ~Filter() {
        if (context)
            seccomp_release(context);
    }
    Filter(const Filter &) = delete;
    Filter &operator=(const Filter &) = delete;

    scmp_filter_ctx context;
};

bool failed(int result, const std::string &what, std::string *error) {
    if (result == 0)
        return false;
    *error = what + ": " + std::strerror(-result);
    return true;
}

}  // namespace

bool buildSeccompFilter(const GuardedProcesses &guarded, std::vector<sock_filter> *program,
                        std::string *error) {
    Filter filter;
    if (!filter.context) {
        *error = "cannot make a seccomp filter";
        return false;
    }
    scmp_filter_ctx ctx = filter.context;
    // The launcher sets no_new_privs itself when it loads the filter.
    if (failed(seccomp_attr_set(ctx, SCMP_FLTATR_CTL_NNP, 0), "seccomp", error))
        return false;
    // A 64-bit program can still make the calls of the 32-bit ABIs: the same
    // rules hold for them.
    if (seccomp_arch_native() == SCMP_ARCH_X86_64) {
        for (const std::uint32_t arch : {SCMP_ARCH_X86, SCMP_ARCH_X32})
            if (failed(seccomp_arch_add(ctx, arch), "seccomp: cannot add an ABI", error))
                return false;
    }
    for (const DeniedCall &call : kDeniedCalls) {
        const int number = seccomp_syscall_resolve_name(call.name);
        if (number == __NR_SCMP_ERROR)
            continue;  // not a call on this machine
        if (failed(seccomp_rule_add(ctx, SCMP_ACT_ERRNO(call.error), number, 0),
                   std::string("seccomp: cannot deny ") + call.name, error))
            return false;
    }
    const auto deny = [&](int number, scmp_arg_cmp compare) {
        return !failed(seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), number, 1, compare),
                       "seccomp: cannot add a rule", error);
    };
    for (const unsigned long flag : kNamespaceFlags)
        if (!deny(SCMP_SYS(clone), argument(0, SCMP_CMP_MASKED_EQ, flag, flag)))
            return false;
    // A socket path in a folder the program is shown could lead to a
    // listener outside its sandbox, and an abstract one to any on the
    // machine without it; a pair of connected sockets is still allowed.
    if (!deny(SCMP_SYS(socket), argument(0, SCMP_CMP_EQ, AF_UNIX)))
        return false;
    // Signals to the launcher and to the process above it, by process id,
    // by process group and to every process at once (-1). The program runs
    // in a session of its own, so that its own group (0) is none of theirs.
    std::vector<scmp_datum_t> killed = {pidDatum(-1)};
    std::vector<scmp_datum_t> named;
    for (const pid_t pid : {guarded.launcher, guarded.parent}) {
        if (pid <= 0)
            continue;
        killed.push_back(pidDatum(pid));
        named.push_back(pidDatum(pid));
    }
    for (const pid_t group : {guarded.launcherGroup, guarded.parentGroup})
        if (group > 0)
            killed.push_back(pidDatum(-group));
    for (const scmp_datum_t pid : killed)
        if (!deny(SCMP_SYS(kill), argument(0, SCMP_CMP_MASKED_EQ, kLow32, pid)))
            return false;
    for (const int number :
         {SCMP_SYS(tgkill), SCMP_SYS(rt_sigqueueinfo), SCMP_SYS(rt_tgsigqueueinfo)})
        for (const scmp_datum_t pid : named)
            if (!deny(number, argument(0, SCMP_CMP_MASKED_EQ, kLow32, pid)))
                return false;
    // A signal sent by the kernel on a descriptor's behalf: F_SETOWN and
    // its kin, on every descriptor; the 32-bit ABIs call fcntl64 as well.
    for (const int number : {SCMP_SYS(fcntl), SCMP_SYS(fcntl64)})
        for (const unsigned command : kSignalOwnerCommands)
            if (!deny(number, argument(1, SCMP_CMP_MASKED_EQ, kLow32, command)))
                return false;
    for (const unsigned command : kSignalOwnerIoctls)
        if (!deny(SCMP_SYS(ioctl), argument(1, SCMP_CMP_MASKED_EQ, kLow32, command)))
            return false;
    // A program's standard error is a file of the organiser's, on the
    // organiser's disk, open for writing, which the program can open again
    // by /proc/self/fd/2. The file size limit bounds the space it takes only
    // where the file grows: space reserved past its end grows no file, and
    // would fill the disk (fallocate with FALLOC_FL_KEEP_SIZE, unless it
    // punches a hole, which frees space; the reserving ioctls). Such a
    // fallocate fails as on a file system without that mode.
    if (failed(seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EOPNOTSUPP), SCMP_SYS(fallocate), 1,
                                argument(1, SCMP_CMP_MASKED_EQ,
                                         FALLOC_FL_KEEP_SIZE | FALLOC_FL_PUNCH_HOLE,
                                         FALLOC_FL_KEEP_SIZE)),
               "seccomp: cannot add a rule", error))
        return false;
    for (const unsigned command : kReserveIoctls)
        if (!deny(SCMP_SYS(ioctl), argument(1, SCMP_CMP_MASKED_EQ, kLow32, command)))
            return false;
    // Nor may a program make that file, whose bytes are its own, a program
    // that runs as the organiser for whoever starts it: no mode it sets is
    // set-user-ID or set-group-ID.
    for (const ModeCall &call : kModeCalls) {
        const int number = seccomp_syscall_resolve_name(call.name);
        if (number == __NR_SCMP_ERROR)
            continue;
        for (const scmp_datum_t bit : {S_ISUID, S_ISGID})
            if (!deny(number, argument(call.mode, SCMP_CMP_MASKED_EQ, bit, bit)))
                return false;
    }
    // Any other process's scheduling and limits. A target whose low 32 bits
    // are 0 but not its high ones is the caller to the kernel and still
    // denied here: the comparison errs on the side of a denial.
    for (const AimedCall &call : kAimedCalls) {
        const int number = seccomp_syscall_resolve_name(call.name);
        if (number == __NR_SCMP_ERROR)
            continue;
        if (!deny(number, argument(call.target, SCMP_CMP_NE, 0)))
            return false;
    }
    if (!deny(SCMP_SYS(setpriority), argument(0, SCMP_CMP_MASKED_EQ, kLow32, kPrioUser)) ||
        !deny(SCMP_SYS(ioprio_set), argument(0, SCMP_CMP_MASKED_EQ, kLow32, kIoprioUser)))
        return false;
    // Another process's limits, which could leave its launcher without a
    // descriptor to answer by; reading them (no new limit given) harms
    // nobody, and the C library's own setrlimit names the caller with 0.
    if (failed(seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(prlimit64), 2,
                                argument(0, SCMP_CMP_NE, 0), argument(2, SCMP_CMP_NE, 0)),
               "seccomp: cannot add a rule", error))
        return false;

    // libseccomp 2.5 writes the program only to a descriptor.
    const int memory = ::memfd_create("seccomp", MFD_CLOEXEC);
    if (memory < 0) {
        *error = std::string("cannot hold the seccomp filter: ") + std::strerror(errno);
        return false;
    }
    bool ok = !failed(seccomp_export_bpf(ctx, memory), "seccomp: cannot export the filter", error);
    const off_t size = ok ? ::lseek(memory, 0, SEEK_END) : 0;
    if (ok && (size <= 0 || size % sizeof(sock_filter) != 0)) {
        *error = "seccomp: the exported filter has a bad size";
        ok = false;
    }
    if (ok) {
        program->resize(static_cast<std::size_t>(size) / sizeof(sock_filter));
        ok = ::pread(memory, program->data(), static_cast<std::size_t>(size), 0) == size;
        if (!ok)
            *error = "seccomp: cannot read the exported filter back";
    }
    ::close(memory);
    return ok;
}

bool installSeccompFilter(const std::vector<sock_filter> &program, std::string *error) {
    sock_fprog filter = {};
    filter.len = static_cast<unsigned short>(program.size());
    filter.filter = const_cast<sock_filter *>(program.data());
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
        ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0)
        return true;
    *error = std::string("cannot install the seccomp filter: ") + std::strerror(errno);
    return false;
}

}  // namespace arena::launch
