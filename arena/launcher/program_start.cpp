#include "program_start.h"

#include <cerrno>
#include <csignal>

#include <linux/capability.h>
#include <linux/keyctl.h>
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

pid_t PreparedStart::start(int outputFd, int *error) {
    output = outputFd;
    failure = 0;
    launcher = ::getpid();
    // The stack grows down, from its 16-byte aligned top.
    const std::uintptr_t top =
        reinterpret_cast<std::uintptr_t>(stack.data() + stack.size()) & ~std::uintptr_t{15};
    const pid_t pid = ::clone(&PreparedStart::child, reinterpret_cast<void *>(top),
                              CLONE_VM | CLONE_VFORK | SIGCHLD, this);
    if (pid < 0) {
        *error = errno;
        return -1;
    }
    // The child has exec'd, or has failed and exited: either way this
    // process runs again only then, and sees what the child wrote.
    if (failure != 0) {
        int status;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        *error = failure;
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
    const auto fail = [&self, &leave]() {
        self.failure = errno != 0 ? errno : EPERM;
        leave();
    };
    // A session of its own: no signal to its group can reach the launcher,
    // and it cannot join the launcher's group.
    if (::setsid() < 0)
        fail();
    if (self.output != STDOUT_FILENO && ::dup2(self.output, STDOUT_FILENO) < 0)
        fail();
    sigset_t none;
    sigemptyset(&none);
    if (::sigprocmask(SIG_SETMASK, &none, nullptr) != 0)
        fail();
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    if (::sigaction(SIGPIPE, &standard, nullptr) != 0)
        fail();
    for (const ResourceLimit &limit : image.limits) {
        const struct rlimit value = {limit.value, limit.value};
        if (::setrlimit(limit.resource, &value) != 0)
            fail();
    }
    if (image.gid >= 0) {
        const gid_t gid = static_cast<gid_t>(image.gid);
        if (::syscall(SYS_setgroups, 0, nullptr) != 0 ||
            ::syscall(SYS_setresgid, gid, gid, gid) != 0)
            fail();
    }
    if (image.uid >= 0) {
        const uid_t uid = static_cast<uid_t>(image.uid);
        if (::syscall(SYS_setresuid, uid, uid, uid) != 0)
            fail();
    }
    // The program dies with its launcher. Set after the change of user,
    // which clears it; a launcher gone before it was set sends nothing.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0)
        fail();
    if (::getppid() != self.launcher)
        leave();
    // No key of the organiser's session is the program's; a kernel
    // without keyrings has none to share.
    if (::syscall(SYS_keyctl, KEYCTL_JOIN_SESSION_KEYRING, 0, 0, 0, 0) < 0 && errno != ENOSYS)
        fail();
    if (image.dropPtrace && !dropPtraceCapability())
        fail();
    ::execve(image.file.c_str(), self.argv.data(), self.envp.data());
    fail();
    return 127;
}

}  // namespace arena::launch
