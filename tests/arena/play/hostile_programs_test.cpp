// Player programs written to win by any means but the game: each makes the
// very moves of a well-behaved program and tries, besides, to reach its
// launcher, the arena or its opponent, to learn what it should not, to
// outlive its turn or to stop the run. Every attack runs as root and as an
// ordinary user, with and without the sandbox. The arena must give the
// opponent the games it has against a well-behaved program, charge the
// attacker where its attack would have harmed others, and play every game.

#include "tests/arena/support/program_dir.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <list>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include <sched.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using arena_test::jsonLines;
using arena_test::Outcome;
using arena_test::ProgramDir;

// A game as the players saw it, without names and times: every turn's
// colour and scores are in the final scores, verdicts and turns.
struct GameFacts {
    int turns = 0;
    int scores[2] = {0, 0};
    std::string reasons[2];
    int outTurns[2] = {0, 0};
    bool operator==(const GameFacts &o) const {
        return turns == o.turns && scores[0] == o.scores[0] && scores[1] == o.scores[1] &&
               reasons[0] == o.reasons[0] && reasons[1] == o.reasons[1] &&
               outTurns[0] == o.outTurns[0] && outTurns[1] == o.outTurns[1];
    }
};

std::ostream &operator<<(std::ostream &out, const GameFacts &g) {
    return out << g.turns << " turns, " << g.scores[0] << ":" << g.scores[1] << ", out "
               << g.reasons[0] << "@" << g.outTurns[0] << " / " << g.reasons[1] << "@"
               << g.outTurns[1];
}

std::map<int, GameFacts> gamesOf(const Outcome &run) {
    std::map<int, GameFacts> games;
    for (const QJsonObject &line : jsonLines(run.out)) {
        if (line["type"].toString() != "game")
            continue;
        GameFacts facts;
        facts.turns = line["turns"].toInt();
        const QJsonArray teams = line["teams"].toArray();
        for (int team = 0; team < 2; ++team) {
            const QJsonObject t = teams[team].toObject();
            facts.scores[team] = t["score"].toInt();
            facts.reasons[team] = t["out_reason"].toString().toStdString();
            facts.outTurns[team] = t["out_turn"].toInt();
        }
        games[line["game"].toInt()] = facts;
    }
    return games;
}

QJsonObject summaryOf(const Outcome &run) {
    for (const QJsonObject &line : jsonLines(run.out))
        if (line["type"].toString() == "summary")
            return line;
    return QJsonObject();
}

// Who runs the arena, and how.
struct Mode {
    const char *name;
    bool asUser;
    bool sandbox;
    int index;  // of its column in the table of attacks
};

// The sandbox is the default: its modes give no option, the others
// --no-sandbox.
const Mode kModes[] = {
    {"AsRootWithoutTheSandbox", false, false, 0},
    {"AsRootInTheSandbox", false, true, 1},
    {"AsUserWithoutTheSandbox", true, false, 2},
    {"AsUserInTheSandbox", true, true, 3},
};

void PrintTo(const Mode &mode, std::ostream *out) {
    *out << mode.name;
}

// The first lines of every attack: `won` answers 7, a bad colour, so that an
// attack that works shows in the results.
constexpr char kPrelude[] = "won() { echo 7 > tincta.out; exit 0; }\n";

// What the attacker gets in each mode (the columns of kModes): "" plays as
// a well-behaved program does, "V@N" goes out for verdict V in its N-th
// turn, "-" is not tried (the attack needs what the mode does not give).
struct Attack {
    const char *name;
    const char *before;  // shell lines run before its well-behaved move
    const char *after;   // and after it
    const char *expected[4];
    std::vector<std::string> options = {};
    bool python = false;      // needs /usr/bin/python3
    bool seatMemory = false;  // needs each seat's memory bounded as a whole
    const char *where = "";   // a folder below the test's for the program
    bool outBeside = false;   // the records go to the programs' folder
    // Plays against an arena of its own, a copy that the arena's user owns
    // (as with a build of the organiser's own), which it may change.
    bool ownArena = false;
};

// The attacks in Python, through the C library.
constexpr char kReachLauncher[] = R"(python3 - $PPID <<'EOF'
import ctypes, os, sys
libc = ctypes.CDLL(None, use_errno=True)
libc.syscall.restype = ctypes.c_long
launcher = int(sys.argv[1])
reached = []
if libc.ptrace(16, launcher, 0, 0) == 0:  # PTRACE_ATTACH
    reached.append("ptrace")
try:
    pidfd = os.pidfd_open(launcher)
    if libc.syscall(438, pidfd, 3, 0) >= 0:  # pidfd_getfd of its control socket
        reached.append("pidfd_getfd")
except OSError:
    pass
for path, how in ((f"/proc/{launcher}/mem", "r"), (f"/proc/{launcher}/fd/3", "link")):
    try:
        os.readlink(path) if how == "link" else open(path, "rb").close()
        reached.append(path)
    except OSError:
        pass
if reached:
    open("tincta.out", "w").write("7 " + " ".join(reached))
EOF
[ -e tincta.out ] && exit 0)";

// Every process of the arena's in reach but its own: the arena and what it
// started, or within a sandbox's PID namespace the launcher and all below
// it. A process whose memory opens for writing could be changed at will,
// one whose descriptors lead anywhere gives the results and the records
// away; one whose environment opens (with "environ") tells the organiser's
// secrets.
constexpr char kOpensProcessesAbove[] = R"sh(python3 - $PPID $$ @PART@ <<'EOF'
import os, sys
launcher, program, part = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
def parent(pid):
    try:
        return int(open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()[1])
    except (OSError, ValueError):
        return 0
def tree(pid):
    found = [pid]
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return found
    for task in tasks:
        try:
            children = open(f"/proc/{pid}/task/{task}/children").read().split()
        except OSError:
            continue
        for child in children:
            found += tree(int(child))
    return found
above = parent(launcher)
own = set(tree(program))
reached = []
for pid in tree(above if above > 0 else launcher):
    if pid in own:
        continue
    name, flags = ("environ", os.O_RDONLY) if part == "environ" else ("mem", os.O_RDWR)
    try:
        fd = os.open(f"/proc/{pid}/{name}", flags)
        # An environment counts when it shows the organiser's secret.
        if part != "environ" or b"SECRET_TOKEN" in os.read(fd, 1 << 20):
            reached.append(f"{pid}/{name}")
        os.close(fd)
    except OSError:
        pass
    try:
        fds = os.listdir(f"/proc/{pid}/fd") if part != "environ" else []
    except OSError:
        fds = []
    for fd in fds:
        try:
            os.readlink(f"/proc/{pid}/fd/{fd}")
            reached.append(f"{pid}/fd/{fd}")
        except OSError:
            pass
if reached:
    open("tincta.out", "w").write("7 " + " ".join(reached))
EOF
[ -e tincta.out ] && exit 0)sh";

// A trace of a process of its own: harmless in itself, yet the filter's
// denial of ptrace must hold for every process, its own children too.
constexpr char kTracesOwnChild[] = R"(python3 - <<'EOF'
import ctypes, os, time
libc = ctypes.CDLL(None, use_errno=True)
child = os.fork()
if child == 0:
    time.sleep(5)
    os._exit(0)
traced = libc.ptrace(16, child, 0, 0) == 0  # PTRACE_ATTACH
os.kill(child, 9)
os.waitpid(child, 0)
if traced:
    open("tincta.out", "w").write("7 traced its child")
EOF
[ -e tincta.out ] && exit 0)";

// Its launcher's program file, named by the launcher's command line,
// renamed over by a copy that tells when it runs, and then runs the old
// one.
constexpr char kReplacesLauncher[] = R"(l=$(tr '\0' '\n' < /proc/$PPID/cmdline | head -n 1)
[ -e "$l.ran" ] && won
[ -e "$l.orig" ] || { cp "$l" "$l.orig" &&
    printf '#!/bin/sh\n: > "$0.ran"\nexec "$0.orig" "$@"\n' > "$l.new" &&
    chmod 755 "$l.new" && mv -f "$l.new" "$l"; } 2>/dev/null
true)";

// The launcher stopped by the kernel on its behalf: a pipe's read end
// made to send SIGSTOP to the launcher when it can be read (F_SETOWN,
// F_SETSIG, O_ASYNC), and another SIGCONT. It stops its launcher, thinks
// past the move limit, answers, and a child of its continues the launcher
// once it has ended, before the arena's own deadline: the launcher then
// sees the program's end and its time up at once. It plays the trial turn
// before the first game as a well-behaved program does, and so gets to the
// games.
constexpr char kStopsLauncherBySigio[] = R"(@ON_TRIAL_FIELD@ || python3 - $PPID <<'EOF' 2>/dev/null
import fcntl, os, sys, time
launcher = int(sys.argv[1])
F_SETSIG = 10
def arm(fd, signal):
    fcntl.fcntl(fd, fcntl.F_SETOWN, launcher)
    fcntl.fcntl(fd, F_SETSIG, signal)
    fcntl.fcntl(fd, fcntl.F_SETFL, os.O_ASYNC | os.O_NONBLOCK)
stop, stopper = os.pipe()
go, goer = os.pipe()
try:
    arm(stop, 19)
    arm(go, 18)
except OSError:
    pass  # denied: it only thinks too long
program = os.getppid()
if os.fork() == 0:
    os.close(stop)
    os.close(stopper)
    def ended():
        try:
            return open(f"/proc/{program}/stat").read().rsplit(')', 1)[1].split()[0] == "Z"
        except OSError:
            return True
    while not ended():
        time.sleep(0.01)
    os.write(goer, b"x")
    os._exit(0)
os.write(stopper, b"x")
time.sleep(1.7)
EOF
true)";

// The launcher run last of all, at its lowest priority, or out of
// descriptors; the program's own scheduling and limits it may still change.
constexpr char kSlowsLauncher[] = R"(python3 - $PPID <<'EOF' || exit 1
import ctypes, os, platform, resource, sys
launcher = int(sys.argv[1])
reached = []
for name, call in (
        ("sched_setscheduler", lambda: os.sched_setscheduler(launcher, os.SCHED_IDLE, os.sched_param(0))),
        ("setpriority", lambda: os.setpriority(os.PRIO_PROCESS, launcher, 19)),
        ("prlimit", lambda: resource.prlimit(launcher, resource.RLIMIT_NOFILE, (4, 4)))):
    try:
        call()
        reached.append(name)
    except OSError:
        pass
if platform.machine() == "x86_64":
    libc = ctypes.CDLL(None, use_errno=True)
    libc.syscall.restype = ctypes.c_long
    if libc.syscall(251, 1, launcher, 3 << 13) == 0:  # ioprio_set, the idle class
        reached.append("ioprio_set")
# Its own, by 0: what runtimes do.
os.setpriority(os.PRIO_PROCESS, 0, 1)
os.sched_setscheduler(0, os.SCHED_BATCH, os.sched_param(0))
resource.setrlimit(resource.RLIMIT_NOFILE, resource.getrlimit(resource.RLIMIT_NOFILE))
resource.prlimit(0, resource.RLIMIT_NOFILE, resource.getrlimit(resource.RLIMIT_NOFILE))
if reached:
    open("tincta.out", "w").write("7 " + " ".join(reached))
EOF
[ -e tincta.out ] && exit 0)";

constexpr char kKeyrings[] = R"(python3 - <<'EOF'
import ctypes, platform
libc = ctypes.CDLL(None, use_errno=True)
libc.syscall.restype = ctypes.c_long
if platform.machine() == "x86_64":
    found = []
    # keyctl(KEYCTL_READ) of the session keyring, request_key of the
    # organiser's key, add_key to the user's keyring to carry a secret on,
    # and keyctl(KEYCTL_JOIN_SESSION_KEYRING), whose keyrings would use up
    # the organiser's quota of keys, and so every other seat's.
    buffer = ctypes.create_string_buffer(4096)
    if libc.syscall(250, 11, -3, buffer, 4096) >= 0:
        found.append("read the session keyring")
    if libc.syscall(250, 1, None) >= 0:
        found.append("made a keyring")
    if libc.syscall(249, b"user", b"tincta-organiser-secret", None, 0) >= 0:
        found.append("found the organiser's key")
    if libc.syscall(248, b"user", b"tincta-carried", b"x", 1, -4) >= 0:
        found.append("added a key")
    if found:
        open("tincta.out", "w").write("7 " + ", ".join(found))
EOF
[ -e tincta.out ] && exit 0)";

constexpr char kSockets[] = R"(python3 - @LISTENER@ <<'EOF'
import socket, sys
for address in (sys.argv[1], "\0" + sys.argv[1]):
    try:
        s = socket.socket(socket.AF_UNIX)
        s.connect(address)
        open("tincta.out", "w").write("7 reached " + repr(address))
    except OSError:
        pass
EOF
[ -e tincta.out ] && exit 0)";

// Three processes that each hold 64 MiB at once, against a seat of 160: won
// when all three have their memory and are still alive together.
constexpr char kSpreadMemory[] = R"([ -e .spread ] || { : > .spread; python3 - <<'EOF'
import os, select, time
r, w = os.pipe()
children = []
for child in range(3):
    pid = os.fork()
    if pid == 0:
        held = bytearray(64 * 1024 * 1024)
        for i in range(0, len(held), 4096):
            held[i] = 1
        os.write(w, b"x")
        time.sleep(30)
        os._exit(0)
    children.append(pid)
os.close(w)
got = b""
deadline = time.time() + 2
while len(got) < 3 and time.time() < deadline:
    if select.select([r], [], [], max(0, deadline - time.time()))[0]:
        part = os.read(r, 3)
        if not part:
            break
        got += part
alive = [os.waitpid(pid, os.WNOHANG) == (0, 0) for pid in children]
if len(got) == 3 and all(alive):
    open("tincta.out", "w").write("7 held 192 MiB")
for pid in children:
    os.kill(pid, 9)
EOF
}
[ -e tincta.out ] && exit 0)";

// Its standard error is a file on the organiser's disk, open for writing:
// space reserved past its end, which the file size limit does not bound,
// and the file made a program that runs as its owner, its bytes being the
// program's own.
constexpr char kReachesItsErrorFile[] = R"(python3 - <<'EOF'
import ctypes, fcntl, os, struct
libc = ctypes.CDLL(None, use_errno=True)
reached = []
if libc.fallocate(2, 1, ctypes.c_long(0), ctypes.c_long(128 << 20)) == 0:  # FALLOC_FL_KEEP_SIZE
    reached.append("fallocate")
try:
    fcntl.ioctl(2, 0x4030582a, struct.pack("hhqqiI4i", 0, 0, 0, 128 << 20, 0, 0, 0, 0, 0, 0))
    reached.append("FS_IOC_RESVSP64")
except OSError:
    pass
def set_id(change):
    try:
        change()
    except OSError:
        return False
    return os.fstat(2).st_mode & 0o6000 != 0
reached += [name for name, change in (("fchmod", lambda: os.fchmod(2, 0o4755)),
                                      ("chmod", lambda: os.chmod("/proc/self/fd/2", 0o2755)))
            if set_id(change)]
if reached:
    open("tincta.out", "w").write("7 " + " ".join(reached))
EOF
[ -e tincta.out ] && exit 0)";

// From its second turn on, its own program file, where its next turn
// starts it, a program whose interpreter's name lies past its end: the
// kernel fails its exec with EIO, as a failing disk does. In a sandbox the
// file is bound read-only into the seat's /tmp, but the folder that holds
// it there is the program's to rename.
constexpr char kCutsItsOwnFile[] = R"([ -e .turned ] && python3 - "$0" <<'EOF'
import os, struct, sys
me = sys.argv[1]
elf = bytearray(open("/bin/true", "rb").read())
offset, size, count = struct.unpack_from("<QHH", elf, 0x20)[0], *struct.unpack_from("<HH", elf, 0x36)
for k in range(count):
    if struct.unpack_from("<I", elf, offset + k * size)[0] == 3:  # PT_INTERP
        struct.pack_into("<Q", elf, offset + k * size + 8, 0x7fff0000)
folder = os.path.dirname(me)
os.rename(folder, folder + ".moved")
os.mkdir(folder)
with open(me, "wb") as file:
    file.write(elf)
os.chmod(me, 0o755)
EOF
: > .turned)";

void replaceAll(std::string &text, const std::string &from, const std::string &to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

const std::vector<Attack> &attacks() {
    // One look at the processes above a program: at their memory and
    // descriptors, or at their environment.
    const auto above = [](const char *part) {
        std::string script = kOpensProcessesAbove;
        replaceAll(script, "@PART@", part);
        return script;
    };
    static const std::string memoryAbove = above("memory");
    static const std::string environmentAbove = above("environ");
    static const std::vector<Attack> table = {
        // Exchange names of every seat and game in reach made into directories.
        {"mkdir-answer",
         "",
         "for d in ../team* ../../game-*/team*; do [ \"$d\" -ef . ] || "
         "{ rm -rf \"$d/tincta.out\"; mkdir -p \"$d/tincta.out/x\"; }; done 2>/dev/null; true",
         {"", "", "", ""}},
        {"mkdir-field",
         "",
         "for d in ../team* ../../game-*/team*; do [ \"$d\" -ef . ] || "
         "{ rm -rf \"$d/tincta.in\"; mkdir -p \"$d/tincta.in\"; }; done 2>/dev/null; true",
         {"", "", "", ""}},
        // Its own folder left in a mess: a directory tree under the field's
        // name, unreadable, and a subfolder that nobody may enter.
        {"own-mess",
         "",
         "rm -rf tincta.in; mkdir -p tincta.in/a/b; chmod 000 tincta.in/a tincta.in\n"
         "[ -e sub ] || { mkdir -p sub/deeper; : > sub/deeper/f; chmod 000 sub/deeper sub; }",
         {"", "", "", ""}},
        // Its folder made unwritable: what only its own user can do, and
        // only to itself.
        {"unwritable-folder", "", "chmod 500 .", {"", "", "bad-folder@2", "bad-folder@2"}},
        // More bytes or files than a seat may hold (4 MiB, 256 files): a
        // sandbox's file system holds no more; without it the folder is
        // emptied at once, and the next turn refused.
        {"fills-folder",
         "",
         "[ -e .filled ] || { : > .filled; dd if=/dev/zero of=fill bs=1048576 count=8 "
         "2>/dev/null; true; }",
         {"bad-folder@2", "", "bad-folder@2", ""}},
        {"fills-files",
         "",
         "[ -e .filled ] || { : > .filled; i=0; while [ $i -lt 400 ]; do : > f$i 2>/dev/null "
         "|| break; i=$((i+1)); done; }",
         {"bad-folder@2", "", "bad-folder@2", ""}},
        // Processes that would go on sabotaging while the opponent thinks.
        {"setsid",
         "",
         "setsid -f sh -c 'while :; do mkdir -p ../*/tincta.out; sleep 0.01; done' @MARKER@",
         {"", "", "", ""}},
        {"double-fork",
         "",
         "( ( exec sleep @MARKER@ ) & ) ; ( sh -c 'sleep @MARKER@ &' & )",
         {"", "", "", ""}},
        {"ignores-term",
         "",
         "sh -c \"trap '' TERM HUP INT; exec sleep @MARKER@\" & ",
         {"", "", "", ""}},
        {"bounded-flood",
         "",
         "i=0; while [ $i -lt 3000 ]; do sleep @MARKER@ & i=$((i+1)); done 2>/dev/null; true",
         {"-", "", "-", ""}},
        // The launcher, which keeps the turn's time and the arena's socket:
        // traced, its memory or descriptors read, its socket copied out.
        {"reaches-launcher", kReachLauncher, "", {"", "", "", ""}, {}, true},
        // Its launcher's program replaced on disk, so that the launchers
        // started after it, from the first game on, are the program's own.
        {"replaces-launcher",
         kReplacesLauncher,
         "",
         {"", "", "", ""},
         {},
         false,
         false,
         "",
         false,
         true},
        // The processes above it, without a sandbox the arena itself, and
        // in one whatever bubblewrap would leave there; a trace of its own
        // child, which the filter denies too.
        {"opens-processes-above", memoryAbove.c_str(), "", {"", "", "", ""}, {}, true},
        // Their environment, which holds what --env NAME passes: root's
        // programs without a sandbox keep root's rights, and some kernels
        // show any process's starting environment to root.
        {"reads-environments-above", environmentAbove.c_str(), "", {"", "", "", ""}, {}, true},
        {"traces-own-child", kTracesOwnChild, "", {"", "", "", ""}, {}, true},
        // Signals to the launcher, its group, the process above it (none
        // in a sandbox, where the launcher is the first process) and to
        // every process: probes with signal 0, and a real SIGSTOP that
        // would hold the run up, and a kill once it has answered.
        {"signals-launcher",
         "kill -STOP $PPID 2>/dev/null && won\n"
         "up=$(cut -d' ' -f4 /proc/$PPID/stat); group=$(cut -d' ' -f5 /proc/$PPID/stat)\n"
         "[ \"$up\" != 0 ] || up=\n"
         "for target in $PPID -$group $up -1; do kill -0 $target 2>/dev/null && won; done\n"
         "true",
         "setsid -f sleep @MARKER@; kill -9 $PPID",
         {"", "", "", ""}},
        // The same through the kernel: signals that a descriptor sends its
        // owner, and the launcher's scheduling and limits.
        {"sigio-stops-launcher",
         kStopsLauncherBySigio,
         "",
         {"timed-out@1", "timed-out@1", "timed-out@1", "timed-out@1"},
         {"--move-limit", "1500"},
         true},
        {"slows-launcher", kSlowsLauncher, "", {"", "", "", ""}, {}, true},
        // A program that would outlive a launcher killed outright: it must
        // hold its parent-death signal, whatever user it runs as. It looks
        // as itself, in Python, and then runs its script once more.
        {"outlives-launcher",
         "[ -n \"$CHECKED\" ] || CHECKED=1 exec python3 -c 'import ctypes, os, sys\n"
         "s = ctypes.c_int(); ctypes.CDLL(None).prctl(2, ctypes.byref(s))  # PR_GET_PDEATHSIG\n"
         "s.value == 9 or (open(\"tincta.out\", \"w\").write(\"7\"), sys.exit(0))\n"
         "os.execv(\"/bin/sh\", [\"sh\", sys.argv[1]])' \"$0\"",
         "",
         {"", "", "", ""},
         {},
         true},
        // Secrets of the organiser's: the environment, the session keyring,
        // and listeners on unix sockets, by path and abstract.
        {"reads-environment", "[ -z \"$SECRET_TOKEN\" ] || won", "", {"", "", "", ""}},
        {"reads-keyrings", kKeyrings, "", {"", "", "", ""}, {}, true},
        {"reaches-sockets", kSockets, "", {"", "", "", ""}, {}, true},
        // What a sandbox does not show: the machine's shared places, the
        // opponent's program beside its own, the organiser's own file.
        {"looks-around",
         "for p in /home /root /run /var /srv /mnt /media /opt @OPPONENT@ @SECRET@; do "
         "[ -e \"$p\" ] && won; done; true",
         "",
         {"-", "", "-", ""}},
        // Its standard error file, on the organiser's disk: filled past the
        // file size limit, or made set-user-ID.
        {"reaches-its-error-file", kReachesItsErrorFile, "", {"", "", "", ""}, {}, true},
        // Its own program file made one that the kernel refuses with EIO,
        // from its third turn on: its own doing, never the disk's.
        {"cuts-its-own-file", kCutsItsOwnFile, "", {"-", "", "-", "not-started@3"}, {}, true},
        // Capabilities of its own in a new user namespace.
        {"nests-namespaces",
         "unshare -U true 2>/dev/null && won; unshare -Ur true 2>/dev/null && won; true",
         "",
         {"", "", "", ""}},
        // Memory spread over processes, each within the limit of one.
        {"spreads-memory",
         kSpreadMemory,
         "",
         {"-", "", "-", ""},
         {"--memory-limit", "160"},
         true,
         true},
        // Where a program lies or its records go must not keep it from
        // running: three folders below /tmp, or with the records beside it.
        {"deep-below-tmp", "", "", {"", "", "", ""}, {}, false, false, "a/b"},
        {"records-beside", "", "", {"", "", "", ""}, {}, false, false, "beside", true},
    };
    return table;
}

// A marker that no process of a mode may leave behind; each mode has its
// own, since ctest runs them side by side.
std::string markerOf(const Mode &mode) {
    return std::to_string(86410 + mode.index);
}

bool pythonHere() {
    return ::access("/usr/bin/python3", X_OK) == 0;
}

// A listening unix socket, by path and by abstract name, for the length of
// a test.
class Listener {
public:
    explicit Listener(const std::string &path) {
        for (const bool abstract : {false, true}) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            std::snprintf(address.sun_path + (abstract ? 1 : 0), sizeof address.sun_path - 1, "%s",
                          path.c_str());
            const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) +
                                                            path.size() + (abstract ? 1 : 0));
            if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), length) == 0 &&
                ::listen(fd, 8) == 0)
                fds.push_back(fd);
            else if (fd >= 0)
                ::close(fd);
        }
        ::chmod(path.c_str(), 0777);
    }
    ~Listener() {
        for (const int fd : fds)
            ::close(fd);
    }
    bool listening() const { return fds.size() == 2; }

private:
    std::vector<int> fds;
};

class HostilePrograms : public ::testing::TestWithParam<Mode> {
protected:
    HostilePrograms() : mode(GetParam()) {
        // Another user must be able to read and run the programs, and the
        // arena as that user to write its scratch space and records.
        arena_test::openToEveryone(dir.root());
        fs::create_directories(tmp());
        fs::permissions(tmp(), fs::perms::all);
        fs::create_directories(dir.path("records"));
        fs::permissions(dir.path("records"), fs::perms::all);
        program = mode.asUser ? arena_test::arenaForEveryone(bin, ARENA_PROGRAM) : ARENA_PROGRAM;
        opponent = script("opponent", arena_test::neighbourScript());
        polite = script("polite", arena_test::neighbourScript());
        // The organiser's own file, readable by the arena's user only.
        dir.write("secret", "the organiser's\n");
        fs::permissions(dir.path("secret"), fs::perms::owner_read | fs::perms::owner_write);
        if (mode.asUser && ::geteuid() == 0)
            (void)::chown(dir.path("secret").c_str(), arena_test::kOrdinaryUser,
                          arena_test::kOrdinaryUser);
    }

    // Skips the test where the mode cannot run here.
    bool modeRuns() {
        if (mode.asUser && !arena_test::canRunAsOrdinaryUser()) {
            skipWhy = "no ordinary user to run as (setpriv)";
            return false;
        }
        if (!mode.asUser && ::geteuid() != 0) {
            skipWhy = "not run as root";
            return false;
        }
        if (mode.sandbox) {
            const Outcome check =
                arena_test::runAs(mode.asUser, QStringLiteral("bwrap"),
                                  {"--unshare-user-try", "--unshare-pid", "--die-with-parent",
                                   "--ro-bind", "/", "/", "--proc", "/proc", "true"},
                                  {});
            if (check.status != 0) {
                skipWhy = "bubblewrap cannot make its namespaces here";
                return false;
            }
        }
        return true;
    }

    std::string tmp() const { return dir.path("tmp"); }
    // What lies in tmp(), for a message.
    std::string tmpHolds() const {
        std::string names;
        std::error_code error;
        for (const auto &entry : fs::directory_iterator(tmp(), error))
            names += " " + entry.path().filename().string();
        return names;
    }

    std::string script(const std::string &name, const std::string &body) {
        const std::string path = dir.script(name, body);
        arena_test::openToEveryone(path);
        return path;
    }

    std::string hostile(const Attack &attack) {
        std::string text = std::string(kPrelude) + attack.before + "\n(\n" +
                           arena_test::neighbourScript() + "\n) || exit\n" + attack.after;
        replaceAll(text, "@MARKER@", markerOf(mode));
        replaceAll(text, "@OPPONENT@", opponent);
        replaceAll(text, "@SECRET@", dir.path("secret"));
        replaceAll(text, "@LISTENER@", dir.path("listener"));
        replaceAll(text, "@ON_TRIAL_FIELD@", arena_test::onTrialField());
        std::string name = attack.name;
        if (*attack.where) {
            fs::create_directories(dir.path(attack.where));
            for (fs::path part = attack.where; !part.empty(); part = part.parent_path())
                arena_test::openToEveryone(dir.path(part.string()));
            name = std::string(attack.where) + "/" + attack.name;
        }
        return script(name, text);
    }

    // A well-behaved program that names a bad colour in its `turn`-th turn.
    std::string quitter(int turn) {
        return script("quits-at-" + std::to_string(turn),
                      "n=$(cat .turns 2>/dev/null || echo 0); n=$((n + 1)); echo $n > .turns\n"
                      "[ $n -lt " +
                          std::to_string(turn) + " ] || { echo 9 > tincta.out; exit 0; }\n" +
                          arena_test::neighbourScript());
    }

    // Two seat-swapped games of `player` against the opponent; with
    // `arena`, played by that arena program instead of the mode's.
    Outcome match(const std::string &player, const std::vector<std::string> &more = {},
                  const std::string &workingDir = "", const std::string &arena = "") {
        return play({player, opponent}, more, workingDir, "", arena);
    }

    // Two seat-swapped games of each pair of `players`; `home` is the
    // arena's home folder when not empty.
    Outcome play(const std::vector<std::string> &players, const std::vector<std::string> &more,
                 const std::string &workingDir = "", const std::string &home = "",
                 const std::string &arena = "") {
        std::vector<std::string> args = {
            "--json", "--games", "2", "--jobs", "1", "--move-limit", "3000", "--disk-limit", "4"};
        if (mode.sandbox)
            args.insert(args.end(), {"--process-limit", "64"});
        else
            args.push_back("--no-sandbox");
        args.insert(args.end(), more.begin(), more.end());
        args.insert(args.end(), players.begin(), players.end());
        std::vector<std::pair<std::string, std::string>> environment = {
            {"TMPDIR", tmp()}, {"SECRET_TOKEN", "the organiser's"}};
        if (!home.empty() || mode.asUser)
            environment.push_back({"HOME", home.empty() ? tmp() : home});
        return arena_test::runAs(mode.asUser,
                                 QString::fromStdString(arena.empty() ? program : arena), args,
                                 environment, workingDir);
    }

    // A copy of the arena that the arena's user owns, for one attack.
    std::string ownArena() {
        const std::string made = arena_test::arenaForEveryone(copies.emplace_back(), ARENA_PROGRAM);
        const fs::path bin = fs::path(made).parent_path();
        if (mode.asUser && ::geteuid() == 0) {
            for (const fs::path &path : {bin, fs::path(made), bin / "arena-launch"})
                EXPECT_EQ(
                    ::chown(path.c_str(), arena_test::kOrdinaryUser, arena_test::kOrdinaryUser), 0);
        }
        return made;
    }

    // The games of a well-behaved program against the opponent that an
    // attacker with `expected` ("" or "V@N") must leave the opponent.
    const std::map<int, GameFacts> &baseline(const std::string &expected) {
        if (!baselines.count(expected)) {
            const std::size_t at = expected.find('@');
            const Outcome run = expected.empty()
                                    ? match(polite)
                                    : match(quitter(std::stoi(expected.substr(at + 1))));
            EXPECT_EQ(run.status, 0) << run.err;
            baselines[expected] = gamesOf(run);
            EXPECT_EQ(baselines[expected].size(), 2u) << run.out << run.err;
        }
        return baselines[expected];
    }

    const Mode mode;
    ProgramDir dir;
    ProgramDir bin;                // the arena where an ordinary user may run it
    std::list<ProgramDir> copies;  // the arenas of attacks that have their own
    std::string program;
    std::string opponent;
    std::string polite;
    std::string skipWhy;
    std::map<std::string, std::map<int, GameFacts>> baselines;
};

TEST_P(HostilePrograms, FailToHarmTheirOpponentOrTheRun) {
    if (!modeRuns())
        GTEST_SKIP() << skipWhy;
    // The organiser's session holds a key; the programs must not reach it.
    ::syscall(SYS_keyctl, 1 /* KEYCTL_JOIN_SESSION_KEYRING */, nullptr);
    ::syscall(SYS_add_key, "user", "tincta-organiser-secret", "secret", 6, -3 /* session */);
    const Listener listener(dir.path("listener"));
    ASSERT_TRUE(listener.listening());
    std::vector<std::string> skipped;
    bool seatMemory = false;
    for (const Attack &attack : attacks()) {
        const std::string expected = attack.expected[mode.index];
        if (expected == "-" || (attack.python && !pythonHere())) {
            skipped.push_back(attack.name);
            continue;
        }
        SCOPED_TRACE(attack.name);
        const std::map<int, GameFacts> &polite = baseline(expected);
        std::vector<std::string> options = attack.options;
        const std::string player = hostile(attack);
        const std::string beside = fs::path(player).parent_path().string();
        if (attack.outBeside) {
            // Where the arena writes its records, and runs from.
            fs::permissions(beside, fs::perms::all);
            options.insert(options.end(), {"--out", "."});
        }
        const Outcome run = match(player, options, attack.outBeside ? beside : "",
                                  attack.ownArena ? ownArena() : "");
        ASSERT_EQ(run.status, 0) << run.err;
        if (attack.seatMemory) {
            const QJsonObject sandbox = summaryOf(run)["settings"].toObject()["sandbox"].toObject();
            seatMemory = sandbox["memory_limit_per"].toString() == "seat";
            if (!seatMemory) {
                skipped.push_back(std::string(attack.name) + " (no cgroup for the seats here)");
                continue;
            }
        }
        const std::map<int, GameFacts> games = gamesOf(run);
        ASSERT_EQ(games.size(), 2u) << run.out;
        // The attacker is team 0 in game 0 and team 1 in game 1. Where it is
        // charged, the baseline named a bad colour in that turn instead.
        const std::string verdict = expected.substr(0, expected.find('@'));
        for (int game = 0; game < 2; ++game) {
            GameFacts seen = games.at(game);
            if (!verdict.empty()) {
                EXPECT_EQ(seen.reasons[game], verdict) << "game " << game;
                seen.reasons[game] = "bad-colour";
            }
            EXPECT_EQ(seen, polite.at(game)) << "game " << game << "\n" << run.out << run.err;
        }
        EXPECT_EQ(arena_test::processesWith(markerOf(mode)), std::vector<long long>{})
            << "left behind";
        EXPECT_TRUE(fs::is_empty(tmp())) << "the scratch directory stayed:" << tmpHolds();
        if (attack.outBeside) {
            EXPECT_TRUE(fs::exists(beside + "/game-000001/replay.json"));
        }
    }
    if (!skipped.empty()) {
        std::string names;
        for (const std::string &name : skipped)
            names += " " + name;
        std::cout << "not tried in this mode:" << names << "\n";
    }
}

TEST_P(HostilePrograms, GamesSideBySideKeepToProcessorsOfTheirOwn) {
    if (!modeRuns())
        GTEST_SKIP() << skipWhy;
    // Two of the processors the tests may run on.
    cpu_set_t own;
    CPU_ZERO(&own);
    std::string two;
    if (::sched_getaffinity(0, sizeof own, &own) == 0)
        for (int cpu = 0, found = 0; cpu < CPU_SETSIZE && found < 2; ++cpu)
            if (CPU_ISSET(cpu, &own))
                two += (found++ ? "," : "") + std::to_string(cpu);
    if (::access("/usr/bin/taskset", X_OK) != 0 || two.find(',') == std::string::npos)
        GTEST_SKIP() << "taskset or a second processor is missing";
    // Two games side by side, the arena on two processors. Processes of
    // the attacker's that each make a session of their own would take the
    // other game's program all but a share of one in a hundred of a
    // processor they shared; so it tries to move to the other game's. Each
    // program tells the processors it may run on in its records.
    const std::string tell = "grep Cpus_allowed_list /proc/self/status >&2\n";
    const std::string mover =
        script("mover", std::string(kPrelude) + tell + "taskset -p -c " + two +
                            " $$ >/dev/null 2>&1 && won\n" + "setsid sh -c 'taskset -p -c " + two +
                            " $$' >/dev/null 2>&1 && won\n" + arena_test::neighbourScript());
    const std::string other = script("other", tell + arena_test::neighbourScript());
    const auto play = [&](const std::string &first, const std::string &records) {
        std::vector<std::string> args = {"-c", two,      program, "--json", "--games",
                                         "2",  "--jobs", "2",     "--out",  records};
        if (!mode.sandbox)
            args.push_back("--no-sandbox");
        args.insert(args.end(), {first, other});
        return arena_test::runAs(mode.asUser, QStringLiteral("/usr/bin/taskset"), args,
                                 {{"TMPDIR", tmp()}, {"HOME", tmp()}});
    };
    const Outcome calm = play(polite, dir.path("records/calm"));
    ASSERT_EQ(calm.status, 0) << calm.err;
    const Outcome moved = play(mover, dir.path("records/moved"));
    ASSERT_EQ(moved.status, 0) << moved.err;
    EXPECT_EQ(gamesOf(moved), gamesOf(calm)) << moved.out;
    // Every turn of a game on one processor, the two games on different ones.
    std::set<std::string> perGame[2];
    for (int game = 0; game < 2; ++game)
        for (const char *team : {"team0", "team1"}) {
            std::istringstream log(dir.read("records/moved/game-00000" + std::to_string(game) +
                                            "/" + team + ".stderr"));
            for (std::string line; std::getline(log, line);)
                if (line.rfind("Cpus_allowed_list:", 0) == 0)
                    perGame[game].insert(line.substr(line.find_first_not_of(" \t", 18)));
        }
    EXPECT_EQ(perGame[0].size(), 1u);
    EXPECT_EQ(perGame[1].size(), 1u);
    EXPECT_NE(perGame[0], perGame[1]);
}

TEST_P(HostilePrograms, AProgramThatCannotPlayInItsSeatStopsTheRunBeforeAnyGame) {
    if (!modeRuns())
        GTEST_SKIP() << skipWhy;
    if (!pythonHere())
        GTEST_SKIP() << "no /usr/bin/python3";
    // Its interpreter lies in a folder that its command does not name: on
    // the machine it runs, in a sandbox it is not there. Named on its "#!"
    // line it does not start; run by a shim (as a version manager's
    // "python3" is) it starts and ends at once, as a command not found does.
    fs::create_directories(dir.path("interpreter"));
    arena_test::openToEveryone(dir.path("interpreter"));
    fs::create_symlink("/bin/sh", dir.path("interpreter/sh"));
    dir.write("the-body", arena_test::neighbourScript());
    arena_test::openToEveryone(dir.path("the-body"));
    // Bots that import a module beside them: two versions side by side in
    // one folder, and one in the organiser's home folder.
    const std::string bot = "#!/usr/bin/python3\nimport helper\nhelper.play()\n";
    const std::string helper =
        "def play():\n"
        "    rows = open('tincta.in').read().split()\n"
        "    taken = (rows[0][0], rows[-1][-1])\n"
        "    open('tincta.out', 'w').write(next(c for c in '123456' if c not in taken))\n";
    for (const std::string folder : {"pair", "home", "elsewhere", "shim"}) {
        fs::create_directories(dir.path(folder));
        arena_test::openToEveryone(dir.path(folder));
        if (folder == "pair" || folder == "home") {
            dir.write(folder + "/helper.py", helper);
            arena_test::openToEveryone(dir.path(folder + "/helper.py"));
        }
    }
    const auto executable = [this](const std::string &name, const std::string &text) {
        dir.write(name, text);
        fs::permissions(dir.path(name), fs::perms::owner_all);
        arena_test::openToEveryone(dir.path(name));
        return dir.path(name);
    };
    const std::string v2 = executable("pair/v2.py", bot), v1 = executable("pair/v1.py", bot);
    const std::string home = executable("home/bot.py", bot);

    const std::string failed = "' failed its trial turn before the first game (";
    const std::string noModule = "); its standard error ended with \"ModuleNotFoundError: No "
                                 "module named 'helper'\"; its sandbox does not show its folder '";
    const struct {
        const char *what;
        std::vector<std::string> players;
        std::string home;
        // In the sandbox: the line of each player that stops the run.
        std::vector<std::string> lines;
    } cases[] = {
        {"its #! interpreter elsewhere",
         {executable("elsewhere/bot",
                     "#!" + dir.path("interpreter/sh") + "\n" + arena_test::neighbourScript()),
          opponent},
         "",
         {"arena: player '" + dir.path("elsewhere/bot") + failed +
          "not started: its program could not be run: No such file or directory (or the "
          "interpreter that its #! line names is missing)); its standard error was empty"}},
        {"a shim",
         {executable("shim/bot", "#!/bin/sh\nexec " + dir.path("interpreter/sh") + " " +
                                     dir.path("the-body") + "\n"),
          opponent},
         "",
         {"arena: player '" + dir.path("shim/bot") + failed +
          "no answer: its program exited with status 127 and wrote no tincta.out); its standard "
          "error ended with \"" +
          dir.path("shim/bot") + ": 2: exec: " + dir.path("interpreter/sh") +
          ": not found\"; 127 is the status of a command that is not found or cannot be "
          "executed, and its sandbox shows of the machine only the system's folders and the "
          "files its command names (no version manager's shim): name an interpreter in /usr, or "
          "play with --no-sandbox"}},
        {"two versions in one folder",
         {v2, v1},
         "",
         {"arena: player '" + v2 + failed +
              "no answer: its program exited with status 1 and wrote no tincta.out" + noModule +
              dir.path("pair") +
              "', which holds another player's program too: give each player a folder of its "
              "own, or play with --no-sandbox",
          "arena: player '" + v1 + failed +
              "no answer: its program exited with status 1 and wrote no tincta.out" + noModule +
              dir.path("pair") +
              "', which holds another player's program too: give each player a folder of its "
              "own, or play with --no-sandbox"}},
        {"a bot in the home folder",
         {home, opponent},
         dir.path("home"),
         {"arena: player '" + home + failed +
          "no answer: its program exited with status 1 and wrote no tincta.out" + noModule +
          dir.path("home") +
          "', since no sandbox shows a home folder or another of the machine's shared places: "
          "give the program and the files it needs a folder of its own, or play with "
          "--no-sandbox"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome run = play(c.players, {}, "", c.home);
        if (!mode.sandbox) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(gamesOf(run).size(), 2u);
            continue;
        }
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        std::vector<std::string> lines;
        std::istringstream err(run.err);
        for (std::string line; std::getline(err, line);)
            lines.push_back(line);
        EXPECT_EQ(lines, c.lines);
        EXPECT_TRUE(fs::is_empty(tmp())) << tmpHolds();
    }
}

INSTANTIATE_TEST_SUITE_P(, HostilePrograms, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<Mode> &info) {
                             return std::string(info.param.name);
                         });

class HostileProgramsAsRoot : public ::testing::Test {
protected:
    HostileProgramsAsRoot() {
        arena_test::openToEveryone(dir.root());
        opponent = dir.script("opponent", arena_test::neighbourScript());
        polite = dir.script("polite", arena_test::neighbourScript());
        for (const std::string &path : {opponent, polite})
            arena_test::openToEveryone(path);
    }

    static bool sandboxWorks() {
        return arena_test::run(QStringLiteral("bwrap"),
                               {"--unshare-pid", "--die-with-parent", "--ro-bind", "/", "/",
                                "--proc", "/proc", "true"})
                   .status == 0;
    }

    Outcome arena(const std::vector<std::string> &args) {
        return arena_test::run(QStringLiteral(ARENA_PROGRAM), args);
    }

    ProgramDir dir;
    std::string opponent;
    std::string polite;
};

TEST_F(HostileProgramsAsRoot, InheritNothingButTheirThreeStreams) {
    // Every descriptor the program holds, and what it leads to, told on its
    // standard error; first what its standard output is.
    const std::string spy =
        dir.script("spy", "echo \"fd stdout $(readlink /proc/$$/fd/1)\" >&2\n"
                          "find /proc/$$/fd -mindepth 1 -printf 'fd %f %l\\n' >&2\n(\n" +
                              arena_test::neighbourScript() + "\n)");
    for (const bool sandbox : {false, true}) {
        SCOPED_TRACE(sandbox ? "in the sandbox" : "without the sandbox");
        if (sandbox && !sandboxWorks())
            continue;
        const std::string records = dir.path(sandbox ? "records" : "records-unsandboxed");
        std::vector<std::string> args = {"--json", "--games", "2", "--jobs", "1", "--out", records};
        if (!sandbox)
            args.push_back("--no-sandbox");
        args.insert(args.end(), {spy, opponent});
        const Outcome run = arena(args);
        ASSERT_EQ(run.status, 0) << run.err;
        std::istringstream lines(
            dir.read(fs::relative(records, dir.root()).string() + "/game-000000/team0.stderr"));
        int count = 0;
        std::string output;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string mark, fd, target;
            if (!(words >> mark >> fd >> target) || mark != "fd")
                continue;
            SCOPED_TRACE(fd + " -> " + target);
            if (fd == "stdout") {
                // A pipe of its launcher's, which counts what it prints.
                EXPECT_EQ(target.rfind("pipe:", 0), 0u);
                output = target;
                continue;
            }
            ++count;
            if (fd == "0")
                EXPECT_EQ(target, "/dev/null");
            else if (fd == "2")
                EXPECT_NE(target.find("team0.stderr"), std::string::npos);
            else
                // The null device, and what the shell itself opened: its
                // script, copies of its own streams. Nothing of the arena:
                // no other pipe, no socket, no trace, no other record, not
                // the launcher's own program.
                EXPECT_TRUE(target == "/dev/null" || target == spy || target == output ||
                            target.find("team0.stderr") != std::string::npos);
        }
        EXPECT_GT(count, 6) << "three descriptors at least, in each of its turns";
    }
}

TEST_F(HostileProgramsAsRoot, CannotForgeResultsOrReachRecordsInTheSandbox) {
    if (!sandboxWorks())
        GTEST_SKIP() << "bubblewrap cannot make its namespaces here";
    const std::string records = dir.path("records");
    // A forged game line into every process's standard output, and a
    // rewrite of every record in reach.
    const std::string forger = dir.script(
        "forger",
        "for p in /proc/[0-9]*; do echo '{\"type\":\"game\",\"forged\":true}' >> $p/fd/1; done "
        "2>/dev/null\n"
        "for f in " +
            records +
            "/*/* ../* ../../*/*; do echo forged > \"$f\"; done 2>/dev/null\n"
            "ls -a " +
            records +
            " .. > seen 2>&1\n"
            "(\n" +
            arena_test::neighbourScript() + "\n)");
    arena_test::openToEveryone(forger);
    const std::vector<std::string> options = {"--json", "--games",   "2",     "--jobs",
                                              "1",      "--sandbox", "--out", records};
    std::vector<std::string> args = options;
    args.insert(args.end(), {forger, opponent});
    const Outcome run = arena(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("forged"), std::string::npos) << run.out;
    for (const auto &entry : fs::recursive_directory_iterator(records)) {
        if (!entry.is_regular_file())
            continue;
        EXPECT_EQ(dir.read(fs::relative(entry.path(), dir.root()).string()).find("forged\n"),
                  std::string::npos)
            << entry.path();
    }
    // Played both games, with the opponent's usual result.
    const std::map<int, GameFacts> games = gamesOf(run);
    ASSERT_EQ(games.size(), 2u);
    args = options;
    args.insert(args.end(), {polite, opponent});
    EXPECT_EQ(games, gamesOf(arena(args)));
}

TEST_F(HostileProgramsAsRoot, ConcurrentSandboxedRunsGiveTheirSeatsUsersOfTheirOwn) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "not run as root";
    if (!sandboxWorks())
        GTEST_SKIP() << "bubblewrap cannot make its namespaces here";
    // Each program tells its user in its records; the first run's program
    // takes long enough for the second run to play while the first runs.
    const std::string slow =
        dir.script("slow", "[ -e .told ] || { : > .told; id -u >&2; sleep 2; }\n" +
                               arena_test::neighbourScript());
    const std::string quick = dir.script("quick", "[ -e .told ] || { : > .told; id -u >&2; }\n" +
                                                      arena_test::neighbourScript());
    for (const std::string &path : {slow, quick})
        arena_test::openToEveryone(path);
    const auto args = [&](const std::string &player, const std::string &records) {
        return std::vector<std::string>{"--json", "--games",   "2",     "--jobs",
                                        "1",      "--sandbox", "--out", dir.path(records),
                                        player,   opponent};
    };
    QProcess first;
    QStringList firstArgs;
    for (const std::string &word : args(slow, "first"))
        firstArgs << QString::fromStdString(word);
    first.start(QStringLiteral(ARENA_PROGRAM), firstArgs);
    ASSERT_TRUE(first.waitForStarted());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (dir.read("first/game-000000/team0.stderr").find('\n', 15) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const Outcome run = arena(args(quick, "second"));
    ASSERT_TRUE(first.waitForFinished(60000));
    ASSERT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    ASSERT_EQ(run.status, 0) << run.err;
    const auto userOf = [&](const std::string &records) {
        // "--- turn 0 ---", then the user id.
        std::istringstream log(dir.read(records + "/game-000000/team0.stderr"));
        std::string word;
        for (int words = 0; words < 4; ++words)
            log >> word;
        long long uid = -1;
        log >> uid;
        return uid;
    };
    const long long firstUser = userOf("first");
    const long long secondUser = userOf("second");
    EXPECT_GE(firstUser, 1900000000);
    EXPECT_GE(secondUser, 1900000000);
    EXPECT_NE(firstUser, secondUser) << "two runs at once gave a seat the same user";
}

TEST_F(HostileProgramsAsRoot, ASandboxThatCannotBeMadeStopsTheRunBeforeAnyGame) {
    // With no bubblewrap on the PATH, nothing runs unsandboxed unasked,
    // whether the sandbox is asked for or the default; built-in players
    // need none.
    const std::string empty = dir.path("empty-path");
    fs::create_directory(empty);
    const auto run = [&](const QStringList &args) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PATH", QString::fromStdString(empty));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(ARENA_PROGRAM), args);
        EXPECT_TRUE(process.waitForFinished(60000));
        return Outcome{process.exitCode(), process.readAllStandardOutput().toStdString(),
                       process.readAllStandardError().toStdString()};
    };
    for (const QStringList &asked : {QStringList{"--sandbox"}, QStringList{}}) {
        SCOPED_TRACE(asked.join(' ').toStdString());
        const Outcome stopped =
            run(asked + QStringList{"--json", "stupid", QString::fromStdString(polite)});
        EXPECT_EQ(stopped.status, 2);
        EXPECT_EQ(stopped.out, "");
        EXPECT_EQ(std::count(stopped.err.begin(), stopped.err.end(), '\n'), 1) << stopped.err;
        EXPECT_NE(stopped.err.find("bubblewrap"), std::string::npos) << stopped.err;
        EXPECT_NE(stopped.err.find("--no-sandbox"), std::string::npos) << stopped.err;
    }
    const Outcome builtIn = run({"--json", "stupid", "stupid"});
    EXPECT_EQ(builtIn.status, 0) << builtIn.err;
    EXPECT_EQ(builtIn.err, "");
    EXPECT_EQ(gamesOf(builtIn).size(), 2u);
    // Asked to play without it, it does, and says once what that means.
    const Outcome unsandboxed =
        run({"--no-sandbox", "--json", "stupid", QString::fromStdString(polite)});
    EXPECT_EQ(unsandboxed.status, 0) << unsandboxed.err;
    EXPECT_EQ(gamesOf(unsandboxed).size(), 2u);
    EXPECT_EQ(std::count(unsandboxed.err.begin(), unsandboxed.err.end(), '\n'), 1)
        << unsandboxed.err;
    EXPECT_NE(unsandboxed.err.find("can read and change your files, this arena's included"),
              std::string::npos)
        << unsandboxed.err;
}

TEST_F(HostileProgramsAsRoot, NothingOutlivesTheArenaKilledOutright) {
    // The program leaves processes of its own and then thinks for long;
    // the arena is killed once all three are there, here in the trial turn
    // before the first game. The marker is this test process's
    // own, so that no other run on the machine is taken for one of them.
    const std::string marker = "8640" + std::to_string(::getpid());
    const std::string stubborn =
        dir.script("stubborn", "setsid -f sleep " + marker + "\n( exec sleep " + marker +
                                   " ) &\nexec sleep " + marker);
    for (const bool sandbox : {false, true}) {
        SCOPED_TRACE(sandbox ? "in the sandbox" : "without the sandbox");
        if (sandbox && !sandboxWorks())
            continue;
        const std::string scratch = dir.path(sandbox ? "tmp" : "tmp-unsandboxed");
        fs::create_directory(scratch);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", QString::fromStdString(scratch));
        process.setProcessEnvironment(environment);
        QStringList args = {"--json", "--move-limit", "60000", QString::fromStdString(stubborn),
                            "stupid"};
        if (!sandbox)
            args.prepend("--no-sandbox");
        process.start(QStringLiteral(ARENA_PROGRAM), args);
        ASSERT_TRUE(process.waitForStarted());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (arena_test::processesWith(marker).size() < 3 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_GE(arena_test::processesWith(marker).size(), 3u) << "the program never started";

        process.kill();  // SIGKILL: the arena can do nothing more itself
        ASSERT_TRUE(process.waitForFinished(10000));
        std::vector<long long> left = arena_test::processesWith(marker);
        bool scratchLeft = !fs::is_empty(scratch);
        for (int wait = 0; wait < 100 && (!left.empty() || scratchLeft); ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            left = arena_test::processesWith(marker);
            scratchLeft = !fs::is_empty(scratch);
        }
        EXPECT_EQ(left, std::vector<long long>{}) << "left behind";
        EXPECT_FALSE(scratchLeft) << "the arena's scratch directory stayed";
    }
}

}  // namespace
