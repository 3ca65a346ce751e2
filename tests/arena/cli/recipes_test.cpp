// The arena README's recipes for many machines, run as written: GNU
// parallel over ssh, and a Slurm job array with a merge that waits for it
// on a Slurm of one node that the test starts on this machine.
#include "tests/arena/support/arena_run.h"
#include "tests/arena/support/program_dir.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

using namespace arena_test;

const std::string kExamples = std::string(ARENA_SOURCE_DIR) + "/examples/";

// The lines of the README's indented block that starts with `start`,
// without their indent.
std::string readmeBlock(const std::string &start) {
    std::istringstream readme(readBytes(std::string(ARENA_SOURCE_DIR) + "/README.md"));
    std::string block;
    bool in = false;
    for (std::string line; std::getline(readme, line);) {
        if (!in && line == "    " + start)
            in = true;
        if (in && line.empty())
            break;
        if (in)
            block += line.substr(4) + "\n";
    }
    return block;
}

// `text` as the README shows it: every line indented by four spaces.
std::string indented(const std::string &text) {
    std::istringstream lines(text);
    std::string shown;
    for (std::string line; std::getline(lines, line);)
        shown += (line.empty() ? "" : "    " + line) + "\n";
    return shown;
}

// The players of the recipes: two programs and the greedy player.
void writePlayers(const ProgramDir &dir, const std::string &folder) {
    fs::create_directories(dir.path(folder));
    for (const char *name : {"mybot", "oldbot"}) {
        const std::string path = dir.path(folder + "/" + name);
        std::ofstream(path) << "#!/bin/sh\n" << neighbourScript() << "\n";
        fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    }
}

// The environment of a user who installed the arena on the PATH.
QProcessEnvironment withArenaOnPath() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH",
                       QString::fromStdString(fs::path(ARENA_PROGRAM).parent_path().string()) +
                           ":" + environment.value("PATH"));
    return environment;
}

Outcome shell(const std::string &script, const std::string &folder,
              const QProcessEnvironment &environment) {
    return run(QStringLiteral("/bin/sh"), {"-c", script}, folder,
               [&](QProcess &process) { process.setProcessEnvironment(environment); });
}

// The tournament of the recipes, played by one arena on this machine.
const std::string kWholeRun = "arena --json --games 20 ./mybot ./oldbot stupid";

TEST(Recipes, GnuParallelOverSshAsTheReadmeWritesIt) {
    if (QStandardPaths::findExecutable("parallel").isEmpty())
        GTEST_SKIP() << "GNU parallel is not installed (Debian's parallel, in scripts/packages)";
    const std::string recipe =
        readmeBlock("parallel --will-cite --sshloginfile hosts --workdir . -j 1 \\");
    ASSERT_NE(recipe, "") << "the README has no GNU parallel recipe";
    ASSERT_NE(recipe.find("arena --merge results.jsonl"), std::string::npos) << recipe;

    // Two machines reached through an ssh that logs in as ssh does: the
    // command runs in the home directory, by a shell, with SHELL set to
    // the login shell (GNU parallel's remote side runs the job with it).
    ProgramDir dir;
    const std::string ssh = dir.script(
        "ssh", "SHELL=/bin/sh; export SHELL\n"
               "while [ $# -gt 0 ]; do\n"
               "  case \"$1\" in -l|-p|-o|-i|-F|-S) shift 2 ;; -*) shift ;; *) break ;; esac\n"
               "done\n"
               "shift\n"
               "[ \"$1\" = -- ] && shift\n"
               "cd \"$HOME\" || exit 255\n"
               "exec /bin/sh -c \"$*\"\n");
    const std::string work = "home/league";
    writePlayers(dir, work);
    dir.write(work + "/hosts", "1/" + ssh + " node1\n1/" + ssh + " node2\n");
    QProcessEnvironment environment = withArenaOnPath();
    environment.insert("HOME", QString::fromStdString(dir.path("home")));

    const Outcome merged = shell(recipe, dir.path(work), environment);
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(merged.out.rfind("60 games\n", 0), 0u) << merged.out;
    const Outcome whole = shell(kWholeRun, dir.path(work), environment);
    ASSERT_EQ(whole.status, 0) << whole.err;
    const std::string results = readBytes(dir.path(work + "/results.jsonl"));
    EXPECT_EQ(gamesById(results), gamesById(whole.out));
    EXPECT_EQ(jsonLines(results).size(), 68u) << "the games and eight summaries";

    // Without --workdir the slices run in the home directory, as over a
    // real ssh, where there are no players.
    std::string lost = recipe;
    lost.erase(lost.find("--workdir . "), 12);
    const Outcome homeless = shell(lost, dir.path(work), environment);
    EXPECT_NE(homeless.status, 0);
}

// A free TCP port on this machine.
int freePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(s);
    return port;
}

// munged, slurmctld and slurmd of a cluster of one node on this machine,
// all in one folder, stopped by their process ids at the end.
class OneNodeSlurm {
public:
    explicit OneNodeSlurm(const ProgramDir &dir) : dir(dir) {}
    ~OneNodeSlurm() {
        for (auto it = daemons.rbegin(); it != daemons.rend(); ++it) {
            (*it)->terminate();
            if (!(*it)->waitForFinished(10000)) {
                (*it)->kill();
                (*it)->waitForFinished(5000);
            }
        }
    }

    // Starts the daemons; false, with `why`, where they cannot start here.
    bool start(std::string *why);
    const QProcessEnvironment &environment() const { return env; }
    std::string logs() const {
        return readBytes(dir.path("slurm/slurmctld.log")) +
               readBytes(dir.path("slurm/slurmd.log")) + readBytes(dir.path("slurm/munged.log"));
    }

private:
    bool launch(const char *program, const QStringList &args);
    bool waitFor(const std::function<bool()> &ready, int seconds) const;

    const ProgramDir &dir;
    QProcessEnvironment env = withArenaOnPath();
    std::vector<std::unique_ptr<QProcess>> daemons;
};

bool OneNodeSlurm::launch(const char *program, const QStringList &args) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardOutputFile(
        QString::fromStdString(dir.path(std::string("slurm/") + program + ".out")));
    process->start(QString::fromLatin1(program), args);
    const bool started = process->waitForStarted();
    daemons.push_back(std::move(process));
    return started;
}

bool OneNodeSlurm::waitFor(const std::function<bool()> &ready, int seconds) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (ready())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

bool OneNodeSlurm::start(std::string *why) {
    const std::string root = dir.path("slurm");
    for (const char *sub : {"", "/state", "/spool"})
        fs::create_directories(root + sub);
    // munged wants its key its own and every folder above its socket open
    // to all.
    fs::permissions(dir.root(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    {
        std::ifstream random("/dev/urandom", std::ios::binary);
        std::string key(1024, '\0');
        random.read(key.data(), static_cast<std::streamsize>(key.size()));
        dir.write("slurm/munge.key", key);
        fs::permissions(root + "/munge.key", fs::perms::owner_read);
    }
    const QString socket = QString::fromStdString(root + "/munge.socket");
    if (!launch("munged",
                {"--foreground", "--key-file=" + QString::fromStdString(root) + "/munge.key",
                 "--socket=" + socket, "--pid-file=" + QString::fromStdString(root) + "/munged.pid",
                 "--log-file=" + QString::fromStdString(root) + "/munged.log",
                 "--seed-file=" + QString::fromStdString(root) + "/munged.seed"}) ||
        !waitFor([&] { return fs::exists(socket.toStdString()); }, 20)) {
        *why = "munged did not start: " + readBytes(root + "/munged.out");
        return false;
    }

    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    std::string shortHost(host);
    shortHost = shortHost.substr(0, shortHost.find('.'));
    std::ostringstream conf;
    conf
        << "ClusterName=arenatest\n"
        << "SlurmctldHost=" << shortHost << "(127.0.0.1)\n"
        << "SlurmctldPort=" << freePort() << "\nSlurmdPort=" << freePort() << "\n"
        << "SlurmUser=root\nSlurmdUser=root\n"
        << "AuthType=auth/munge\nCredType=cred/munge\n"
        << "AuthInfo=socket=" << socket.toStdString() << "\n"
        << "StateSaveLocation=" << root << "/state\nSlurmdSpoolDir=" << root << "/spool\n"
        << "SlurmctldPidFile=" << root << "/slurmctld.pid\nSlurmdPidFile=" << root
        << "/slurmd.pid\n"
        << "SlurmctldLogFile=" << root << "/slurmctld.log\nSlurmdLogFile=" << root
        << "/slurmd.log\n"
        << "ProctrackType=proctrack/linuxproc\nTaskPlugin=task/none\n"
        << "JobAcctGatherType=jobacct_gather/none\nAccountingStorageType=accounting_storage/none\n"
        << "SchedulerType=sched/builtin\nSelectType=select/cons_tres\nSelectTypeParameters=CR_CPU\n"
        << "MpiDefault=none\nReturnToService=2\n"
        // CPUs for every task at once whatever the machine has: the tasks
        // are small, and Slurm starts the waiting ones only every few
        // seconds.
        << "SlurmdParameters=config_overrides\n"
        << "NodeName=arena-node NodeAddr=127.0.0.1 CPUs=32 State=UNKNOWN\n"
        << "PartitionName=arena Nodes=arena-node Default=YES MaxTime=INFINITE State=UP\n";
    dir.write("slurm/slurm.conf", conf.str());
    const QString confPath = QString::fromStdString(root + "/slurm.conf");
    env.insert("SLURM_CONF", confPath);
    if (!launch("slurmctld", {"-D", "-f", confPath}) ||
        !launch("slurmd", {"-D", "-N", "arena-node", "-f", confPath})) {
        *why = "slurmctld or slurmd did not start";
        return false;
    }
    const bool idle = waitFor(
        [&] {
            QProcess sinfo;
            sinfo.setProcessEnvironment(env);
            sinfo.start("sinfo", {"-h", "-o", "%t"});
            sinfo.waitForFinished(5000);
            return sinfo.readAllStandardOutput().trimmed() == "idle";
        },
        30);
    if (!idle)
        *why = "the node did not come up: " + readBytes(root + "/slurmctld.out") +
               readBytes(root + "/slurmd.out");
    return idle;
}

TEST(Recipes, ASlurmJobArrayAndAMergeThatWaitsForIt) {
    // The README shows the two example files as they are.
    const std::string readme = readBytes(std::string(ARENA_SOURCE_DIR) + "/README.md");
    for (const char *example : {"tournament.sbatch", "submit-tournament.sh"})
        EXPECT_NE(readme.find(indented(readBytes(kExamples + example))), std::string::npos)
            << "the README does not show examples/" << example << " as it is";

    for (const char *program : {"munged", "slurmctld", "slurmd", "sbatch", "squeue", "sinfo"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            GTEST_SKIP() << program
                         << " is not installed (Debian's slurm-wlm and munge, in scripts/packages)";
    if (::geteuid() != 0)
        GTEST_SKIP() << "slurmd starts jobs as root only";
    ProgramDir dir;
    OneNodeSlurm slurm(dir);
    std::string why;
    if (!slurm.start(&why))
        GTEST_SKIP() << "the Slurm daemons cannot start here: " << why;

    const std::string work = dir.path("league");
    writePlayers(dir, "league");
    for (const char *example : {"tournament.sbatch", "submit-tournament.sh"})
        fs::copy_file(kExamples + example, work + "/" + example);
    const Outcome submitted = shell("sh submit-tournament.sh", work, slurm.environment());
    ASSERT_EQ(submitted.status, 0) << submitted.err << slurm.logs();

    // The merge waits for the array, then writes the standings.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    std::string queue = "?";
    while (!queue.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        queue = shell("squeue -h", work, slurm.environment()).out;
    }
    ASSERT_EQ(queue, "") << "the jobs did not end: " << slurm.logs();
    const std::string standings = readBytes(work + "/standings.txt");
    EXPECT_EQ(standings.rfind("60 games\n", 0), 0u) << standings << slurm.logs();

    // Game by game, the slices are the tournament that one arena plays.
    std::string slices;
    for (int task = 1; task <= 8; ++task) {
        const std::string lines = readBytes(work + "/results-" + std::to_string(task) + ".jsonl");
        EXPECT_EQ(jsonLines(lines).back()["settings"].toObject()["jobs"].toInt(), 4)
            << "task " << task << " plays one game per CPU of its task";
        slices += lines;
    }
    const Outcome whole = shell(kWholeRun, work, slurm.environment());
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(gamesById(slices), gamesById(whole.out));
    const Outcome merged = shell("arena --json --merge results-*.jsonl", work, slurm.environment());
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(resultsOf(merged.out).summary, resultsOf(whole.out).summary);

    // Merged before the array had ended, the standings are refused.
    fs::remove(work + "/results-3.jsonl");
    const Outcome early = shell("arena --merge results-*.jsonl", work, slurm.environment());
    EXPECT_EQ(early.status, 3);
    EXPECT_NE(early.err.find("shard 3/8 (8 of 8, no summary read)"), std::string::npos)
        << early.err;
}

}  // namespace
