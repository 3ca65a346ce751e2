#include "arena/launcher/program_start.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>

#include <elf.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/stat.h>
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

// How deep the kernel follows #! lines to an interpreter.
constexpr int kInterpreterDepth = 4;

// A file open for reading, closed with its scope.
class ReadFile {
public:
    explicit ReadFile(const std::string &path)
        : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)) {}
    ~ReadFile() {
        if (fd >= 0)
            ::close(fd);
    }
    ReadFile(const ReadFile &) = delete;
    ReadFile &operator=(const ReadFile &) = delete;

    // Its size, once every byte of it was read, or -1 when a read failed
    // (or it is no regular file).
    off_t readWhole() const {
        struct stat info;
        if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
            return -1;
        char block[65536];
        for (off_t at = 0;;) {
            const ssize_t got = ::pread(fd, block, sizeof block, at);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return -1;
            if (got == 0)
                return at == info.st_size ? at : -1;
            at += got;
        }
    }
    bool readAt(void *into, std::size_t bytes, off_t at) const {
        return ::pread(fd, into, bytes, at) == static_cast<ssize_t>(bytes);
    }

private:
    int fd;
};

// Whether the ELF file `program` of `size` bytes, of one class (Header and
// Segment its header's and its segments' types), is cut short: a segment
// that lies past its end, or an interpreter shorter than an ELF header.
template <typename Header, typename Segment> bool elfCutShort(const ReadFile &program, off_t size) {
    Header header;
    if (!program.readAt(&header, sizeof header, 0) || header.e_phentsize != sizeof(Segment))
        return false;
    const auto length = static_cast<std::uint64_t>(size);
    std::string interpreter;
    for (unsigned k = 0; k < header.e_phnum; ++k) {
        Segment segment;
        if (!program.readAt(&segment, sizeof segment,
                            static_cast<off_t>(header.e_phoff + k * sizeof segment)))
            return false;
        if (segment.p_offset > length || segment.p_filesz > length - segment.p_offset)
            return true;
        if (segment.p_type == PT_INTERP && segment.p_filesz >= 2 && segment.p_filesz <= PATH_MAX) {
            interpreter.assign(segment.p_filesz, '\0');
            if (!program.readAt(interpreter.data(), interpreter.size(),
                                static_cast<off_t>(segment.p_offset)))
                return false;
            interpreter.resize(std::strlen(interpreter.c_str()));
        }
    }
    if (interpreter.empty())
        return false;
    const ReadFile loader(interpreter);
    const off_t loaderSize = loader.readWhole();
    return loaderSize >= 0 && loaderSize < static_cast<off_t>(sizeof(Header));
}

// Whether an exec of `file` that failed with EIO failed for what the
// program's files hold rather than for the disk. The kernel reads parts of
// an ELF program that its headers name, its interpreter's name among
// them, and its interpreter's header; a read that comes short of the end
// of the file fails the exec with EIO, as a disk that fails does. So: a
// segment of an ELF file that lies past the end of the file, or an
// interpreter shorter than an ELF header, on the way from `file` through
// its #! lines, every file on that way read whole (a read that fails is
// the disk's).
bool cutShortOnTheWay(const std::string &file, int depth) {
    const ReadFile program(file);
    const off_t size = program.readWhole();
    unsigned char head[256] = {};
    if (size < 0 || !program.readAt(head, std::min<std::size_t>(sizeof head, size), 0))
        return false;
    if (head[0] == '#' && head[1] == '!') {
        const char *text = reinterpret_cast<const char *>(head) + 2;
        const char *end = reinterpret_cast<const char *>(head) + std::min<off_t>(size, sizeof head);
        while (text < end && (*text == ' ' || *text == '\t'))
            ++text;
        const char *name = text;
        while (text < end && *text != ' ' && *text != '\t' && *text != '\n' && *text != '\0')
            ++text;
        return depth < kInterpreterDepth && text > name &&
               cutShortOnTheWay(std::string(name, text), depth + 1);
    }
    if (size < EI_NIDENT || std::memcmp(head, ELFMAG, SELFMAG) != 0)
        return false;
    if (head[EI_CLASS] == ELFCLASS64)
        return elfCutShort<Elf64_Ehdr, Elf64_Phdr>(program, size);
    if (head[EI_CLASS] == ELFCLASS32)
        return elfCutShort<Elf32_Ehdr, Elf32_Phdr>(program, size);
    return false;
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
        // A program file cut short is no program the kernel runs, whatever
        // error the kernel gives for it: its own, at every start.
        if (failure.step == ExecStep && failure.error == EIO && cutShortOnTheWay(own.file, 0))
            failure.error = ENOEXEC;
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
