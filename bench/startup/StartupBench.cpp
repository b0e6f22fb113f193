// What a user waits for from launching the application (pressing enter on its command) to its
// first frame, and to its tab bar after the free login, against the loopback quote server serving
// the whole market as scripts/run starts it. Each case launches the real executable as a process
// of its own (fresh home, the bundle naming the loopback server, in a window on the display when
// there is one, else on SDL's display-less driver) and times, from just before the launch, the
// lines it writes to QV_LAUNCH_MARKS. The counters, in seconds from the launch:
//   first_frame   the first frame reached the window (the disclaimer on a first run, else the
//                 splash) (goal: 0.5 at most)
//   logged_in     the first frame after the login built the tabs: the splash's closing animation
//                 starts, and the tab bar shows when it ends
//   tab_bar       the first frame of the tab bar (goal: 1 at most, besides the closing animation's
//                 1.6 s, which the splash always plays)
// The first run keeps its font cache home for the later starts, as a user's next start would.
#include "loopback/quote/QuoteServer.h"

#include "base/PropertyList.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double GiveUpSeconds = 30;

// One folder for the process: the bundle beside the real one (links to every resource but the
// server list naming the loopback server), a fresh home for each launch and one font cache home.
// Removed when the process ends.
struct Scratch {
    fs::path root, bundle;
    int launches = 0;
    explicit Scratch(uint16_t quotePort) {
        std::string pattern = (fs::temp_directory_path() / "qv-startup-bench-XXXXXX").string();
        root = mkdtemp(pattern.data());
        bundle = root / "bundle";
        fs::create_directories(bundle);
        const char *real = std::getenv("QV_BUNDLE");
        fs::path source = real ? fs::path(real) : fs::path(QV_RESOURCES_DIR);
        for (const fs::directory_entry &entry : fs::directory_iterator(source))
            if (entry.path().filename() != "ServerConfig.plist")
                fs::create_symlink(fs::absolute(entry.path()), bundle / entry.path().filename());
        base::Array navServers;
        navServers.add(base::Dict{{"host", "127.0.0.1"}, {"port", int(quotePort)}});
        base::PropertyList::write(
            base::Dict{{"NavServers", navServers}, {"NewsServer", "http://127.0.0.1:9"}},
            (bundle / "ServerConfig.plist").string());
    }
    ~Scratch() { fs::remove_all(root); }

    // A new home; a later start has the disclaimer behind it.
    fs::path home(bool firstRun) {
        fs::path home = root / ("home" + std::to_string(++launches));
        fs::create_directories(home / "Documents");
        if (!firstRun)
            base::PropertyList::write(base::Dict{{"IsShowNoticeAnnounce", false}},
                                      (home / "Documents" / "UserConfig.plist").string());
        return home;
    }
};

peers::QuoteServer &quoteServer() {
    static peers::QuoteServer server(0, peers::MarketFixture::whole());
    return server;
}

Scratch &scratch() {
    static Scratch scratch(quoteServer().port());
    return scratch;
}

// The environment of the launch: this one's, with the application's own variables set.
std::vector<std::string> launchEnvironment(const fs::path &home, int marksFd) {
    std::map<std::string, std::string> set{
        {"QV_BUNDLE", scratch().bundle.string()},
        {"QV_HOME", home.string()},
        {"XDG_CACHE_HOME", (scratch().root / "cache").string()},
        {"QV_LAUNCH_MARKS", "/dev/fd/" + std::to_string(marksFd)},
    };
    if (!std::getenv("DISPLAY"))
        set["SDL_VIDEODRIVER"] = "dummy";
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        std::string entry(*e);
        if (!set.count(entry.substr(0, entry.find('='))))
            env.push_back(entry);
    }
    for (const auto &[name, value] : set)
        env.push_back(name + "=" + value);
    return env;
}

// Launches the application and answers the seconds from the launch to each mark it wrote, up to
// `last`; it is ended then.
std::map<std::string, double> launch(bool firstRun, const std::string &last) {
    int marks[2];
    if (pipe2(marks, O_CLOEXEC) != 0)
        return {};
    // Only the writing end goes to the application, under a number it keeps.
    int childEnd = fcntl(marks[1], F_DUPFD, 10);
    std::vector<std::string> env = launchEnvironment(scratch().home(firstRun), childEnd);
    std::vector<char *> envp;
    for (std::string &entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    char *argv[] = {const_cast<char *>(QV_APP), nullptr};

    std::map<std::string, double> times;
    auto start = Clock::now();
    pid_t child = -1;
    int spawned = posix_spawn(&child, QV_APP, nullptr, nullptr, argv, envp.data());
    close(childEnd);
    close(marks[1]);
    std::string pending;
    while (spawned == 0 && !times.count(last)) {
        double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        if (elapsed > GiveUpSeconds)
            break;
        pollfd p{marks[0], POLLIN, 0};
        if (poll(&p, 1, int((GiveUpSeconds - elapsed) * 1000) + 1) <= 0)
            continue;
        char buffer[256];
        ssize_t n = read(marks[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        double at = std::chrono::duration<double>(Clock::now() - start).count();
        pending.append(buffer, size_t(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
            times.emplace(pending.substr(0, end), at);
    }
    close(marks[0]);
    if (spawned == 0) {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
    }
    return times;
}

void run(benchmark::State &state, bool firstRun) {
    const std::vector<std::string> counted =
        firstRun ? std::vector<std::string>{"first_frame"}
                 : std::vector<std::string>{"first_frame", "logged_in", "tab_bar"};
    std::map<std::string, double> sums;
    for (auto _ : state) {
        std::map<std::string, double> times = launch(firstRun, counted.back());
        for (const std::string &mark : counted) {
            if (!times.count(mark)) {
                state.SkipWithError(("no " + mark + " within the time allowed").c_str());
                return;
            }
            sums[mark] += times[mark];
        }
        state.SetIterationTime(times[counted.back()]);
    }
    for (const auto &[mark, sum] : sums)
        state.counters[mark] = sum / double(state.iterations());
}

// A first run: empty home, the disclaimer is the first frame.
void StartupFirstRun(benchmark::State &state) {
    run(state, true);
}

// A later start: the splash, the free login by itself, the closing animation, the tab bar.
void StartupLogin(benchmark::State &state) {
    run(state, false);
}

} // namespace

// The first run goes first: it leaves the font cache the later starts find.
BENCHMARK(StartupFirstRun)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(StartupLogin)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
