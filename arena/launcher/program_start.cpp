#include "program_start.h"

#include <cerrno>
#include <csignal>

#include <linux/capability.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace arena::launch {

namespace {

constexpr std::size_t kStackBytes = 256 * 1024;

// Removes CAP_SYS_PTRACE from every set of the calling process.
bool dropPtraceCapability() {
    if (::prctl(PR_CAPBSET_DROP, CAP_SYS_PTRACE, 0, 0, 0) != 0 && errno != EINVAL)
        return false;
    ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_LOWER, CAP_SYS_PTRACE, 0, 0);
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    const unsigned bit = 1U << (CAP_SYS_PTRACE % 32);
    auto &word = data[CAP_SYS_PTRACE / 32];
    word.effective &= ~bit;
    word.permitted &= ~bit;
    word.inheritable &= ~bit;
    return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

PreparedStart::PreparedStart(ProgramImage image) : own(std::move(image)), stack(kStackBytes) {
    for (std::string &word : own.argv)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    for (std::string &entry : own.environ)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
}

pid_t PreparedStart::start(int outputFd, StartFailure *failed) {
    output = outputFd;
    failure = StartFailure();
    launcher = ::getpid();
    // The stack grows down, from its 16-byte aligned top.
    const std::uintptr_t top =
        reinterpret_cast<std::uintptr_t>(stack.data() + stack.size()) & ~std::uintptr_t{15};
    const pid_t pid = ::clone(&PreparedStart::child, reinterpret_cast<void *>(top),
                              CLONE_VM | CLONE_VFORK | SIGCHLD, this);
    if (pid < 0) {
        *failed = StartFailure{errno, CloneStep};
        return -1;
    }
    // The child has exec'd, or has failed and exited: either way this
    // process runs again only then, and sees what the child wrote.
    if (failure.error != 0) {
        int status;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        *failed = failure;
        return -1;
    }
    return pid;
}

// Runs in the new process, on its own stack but in the launcher's memory,
// which it only reads (but `failure`): system calls and nothing else.
int PreparedStart::child(void *arg) {
    PreparedStart &self = *static_cast<PreparedStart *>(arg);
    const ProgramImage &image = self.own;
    // Ends this process by the bare system call: the C library's _exit may
    // be wrapped (a sanitizer's runs its exit checks there, which need
    // memory that the program's limits no longer give).
    const auto leave = []() { ::syscall(SYS_exit, 127); };
    // Every step but the exec is the launcher's own work for the program:
    // its failure is the machine's or the arena's, never the program's.
    const auto fail = [&self, &leave](StartStep step) {
        self.failure = StartFailure{errno != 0 ? errno : EPERM, step};
        leave();
    };
    // A session of its own: no signal to its group can reach the launcher,
    // and it cannot join the launcher's group.
    if (::setsid() < 0)
        fail(SessionStep);
    if (self.output != STDOUT_FILENO && ::dup2(self.output, STDOUT_FILENO) < 0)
        fail(OutputStep);
    sigset_t none;
    sigemptyset(&none);
    if (::sigprocmask(SIG_SETMASK, &none, nullptr) != 0)
        fail(SignalsStep);
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    if (::sigaction(SIGPIPE, &standard, nullptr) != 0)
        fail(SignalsStep);
    for (const ResourceLimit &limit : image.limits) {
        const struct rlimit value = {limit.value, limit.value};
        if (::setrlimit(limit.resource, &value) != 0)
            fail(LimitsStep);
    }
    if (image.gid >= 0) {
        const gid_t gid = static_cast<gid_t>(image.gid);
        if (::syscall(SYS_setgroups, 0, nullptr) != 0 ||
            ::syscall(SYS_setresgid, gid, gid, gid) != 0)
            fail(GroupStep);
    }
    if (image.uid >= 0) {
        const uid_t uid = static_cast<uid_t>(image.uid);
        if (::syscall(SYS_setresuid, uid, uid, uid) != 0)
            fail(UserStep);
    }
    // The program dies with its launcher. Set after the change of user,
    // which clears it; a launcher gone before it was set sends nothing.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0)
        fail(ParentDeathStep);
    if (::getppid() != self.launcher)
        leave();
    if (image.dropPtrace && !dropPtraceCapability())
        fail(CapabilitiesStep);
    ::execve(image.file.c_str(), self.argv.data(), self.envp.data());
    fail(ExecStep);
    return 127;
}

}  // namespace arena::launch
