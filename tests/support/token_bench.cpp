/*
 * Runs a real pcscd against virtual readers for tests. TokenBench picks a run of free TCP ports
 * and a temporary config folder, then writes one vpcd reader entry per requested line. It then
 * starts the daemon and waits until its reader listing equals the expected names, two per line.
 * StartSimulator launches simulator processes, each given the port of its reader; each prints its
 * control port first and is then driven one text line at a time over TCP. Children get a kernel
 * death signal so they end with the test program, and the destructor stops simulators before the
 * daemon and then deletes the folder.
 */
#include "tests/support/token_bench.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <winscard.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace {

constexpr char kSocket[] = "/run/pcscd/pcscd.comm";
constexpr char kVpcdDriver[] = "/usr/lib/pcsc/drivers/serial/libifdvpcd.so";
// Line i uses port basePort_ + 2i, so the bench checks 2 * kMaxLines consecutive ports from the
// base.
constexpr int kMaxLines = 8;

using Clock = std::chrono::steady_clock;

// fork and exec; the child gets deathSignal when the test program dies, so nothing outlives it.
pid_t Spawn(const std::vector<std::string>& args, int outFd, int deathSignal) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, deathSignal);
        // If the parent died before prctl took effect, the signal would never come, so a child
        // that has already been reparented exits at once.
        if (getppid() != parent) _exit(127);
        if (outFd >= 0) {
            dup2(outFd, STDOUT_FILENO);
            dup2(outFd, STDERR_FILENO);
        }
        // execv does no PATH search, so args[0] must be a full path. If exec fails, _exit ends the
        // child with 127 without running the parent's exit handlers.
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Waits up to timeoutMs for the process to end; kills it when it does not.
void EndProcess(pid_t pid, int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        // Polls every 5 ms; with a timeout of 0 the loop is skipped and the process is killed at
        // once.
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

bool PortFree(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port));
    // The bind succeeds only while no socket holds the port on any address; the socket is closed
    // straight after.
    bool free = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return free;
}

// True when a daemon answers on the socket; removes a socket that nobody serves any more.
bool SocketServed() {
    struct stat info;
    // With no socket file, no daemon can be serving.
    if (stat(kSocket, &info) != 0) return false;
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, kSocket, sizeof address.sun_path - 1);
    bool served = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    // A socket file that accepts no connection was left by a daemon that is gone, so it and the
    // pid file are deleted before a new daemon starts.
    if (!served) {
        unlink(kSocket);
        unlink("/run/pcscd/pcscd.pid");
    }
    return served;
}

std::vector<std::string> ListedReaders() {
    std::vector<std::string> names;
    SCARDCONTEXT context = 0;
    if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) != SCARD_S_SUCCESS) {
        return names;
    }
    char buffer[4096] = {};
    DWORD length = sizeof buffer;
    if (SCardListReaders(context, nullptr, buffer, &length) == SCARD_S_SUCCESS) {
        // The buffer holds NUL-terminated names followed by an empty one, so the walk stops at the
        // first empty name. It was zero-filled, so the walk also ends when nothing is listed.
        for (const char* p = buffer; *p; p += std::strlen(p) + 1) names.emplace_back(p);
    }
    SCardReleaseContext(context);
    return names;
}

std::string FileText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    // A file that cannot be opened yields empty text.
    text << in.rdbuf();
    return text.str();
}

// The first child of a process; -1 when it has none.
pid_t ChildOf(pid_t parent) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid ...: comm may hold blanks, so read after its closing bracket.
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        pid_t ppid = 0;
        // After the bracket come the state and then the ppid. For example, "1234 (a b) S 77 ..."
        // gives state S and ppid 77, and for parent 77 it returns 1234, taken from the entry's
        // name. Directory order decides which child counts as first.
        if (rest >> state >> ppid && ppid == parent)
            return static_cast<pid_t>(std::stoi(entry.path().filename().string()));
    }
    return -1;
}

}  // namespace

TokenSimulator::TokenSimulator(pid_t pid, int controlPort, int readerPort)
    : pid_(pid), controlPort_(controlPort), readerPort_(readerPort) {}

TokenSimulator::~TokenSimulator() {
    Stop();
}

std::string TokenSimulator::Command(const std::string& line) {
    std::lock_guard<std::mutex> guard(lock_);
    // One connection is opened on first use and kept for later commands, and the mutex keeps
    // commands and their replies from interleaving. A failed connect leaves fd_ at -1, so the next
    // call tries again.
    if (fd_ < 0) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(controlPort_));
        if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd_);
            fd_ = -1;
            return "error simulator not reachable";
        }
    }
    std::string request = line + "\n";
    // MSG_NOSIGNAL makes a closed peer fail the send instead of raising SIGPIPE in the test
    // program.
    if (send(fd_, request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size())) {
        return "error simulator not reachable";
    }
    std::string reply;
    char c;
    // Reads one byte at a time up to the newline, so nothing of a later reply is consumed. End of
    // stream or an error drops the connection, so the next call reconnects.
    while (recv(fd_, &c, 1, 0) == 1) {
        if (c == '\n') return reply;
        reply += c;
    }
    close(fd_);
    fd_ = -1;
    return "error simulator went away";
}

std::map<std::string, std::string> TokenSimulator::Status() {
    std::map<std::string, std::string> fields;
    std::istringstream in(Command("status"));
    std::string pair;
    while (in >> pair) {
        size_t equals = pair.find('=');
        // Tokens without "=" are skipped, and a repeated key keeps its last value. An error reply
        // such as "error simulator not reachable" yields an empty map.
        if (equals != std::string::npos) fields[pair.substr(0, equals)] = pair.substr(equals + 1);
    }
    return fields;
}

void TokenSimulator::Stop() {
    // A pid of -1 marks a stopped simulator, so the destructor's call does nothing after an
    // explicit Stop.
    if (pid_ <= 0) return;
    // Asks the simulator to quit, closes the connection, then gives the process 2 s before killing
    // it.
    Command("quit");
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    EndProcess(pid_, 2000);
    pid_ = -1;
}

TokenBench::TokenBench() {
    std::random_device random;
    std::uniform_int_distribution<int> pick(10000, 29000);
    // Each base is even and lies between 20000 and 58000. All 16 ports from the base must bind, or
    // another base is drawn, up to 100 times. basePort_ left at 0 makes StartDaemon refuse.
    for (int attempt = 0; attempt < 100 && basePort_ == 0; ++attempt) {
        int base = pick(random) * 2;
        bool free = true;
        for (int port = base; port < base + 2 * kMaxLines && free; ++port) free = PortFree(port);
        if (free) basePort_ = base;
    }
    // mkdtemp fills in the X's in place; if it fails, configDir_ stays empty and StartDaemon
    // refuses.
    char dir[] = "/tmp/ondrel-bench-XXXXXX";
    if (mkdtemp(dir)) configDir_ = dir;
}

TokenBench::~TokenBench() {
    // Destroying the simulators stops their processes before the daemon they connect to goes.
    simulators_.clear();
    StopDaemon();
    std::error_code error;
    if (!configDir_.empty()) std::filesystem::remove_all(configDir_, error);
}

std::string TokenBench::ProgramFolder() {
    char path[4096] = {};
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink returns -1 on error and does not add a terminator, so the length comes from n.
    // "/a/b/prog" gives "/a/b", and a failed readlink gives empty text.
    std::string text(path, n > 0 ? static_cast<size_t>(n) : 0);
    return text.substr(0, text.rfind('/'));
}

std::vector<std::string> TokenBench::ReaderNames() const {
    std::vector<std::string> names;
    for (const std::string& name : friendlyNames_) {
        // Line i gives readers 2i and 2i+1, in this order, which WaitForReaders compares with the
        // daemon's listing element by element.
        names.push_back(name + " 00 00");
        names.push_back(name + " 00 01");
    }
    return names;
}

bool TokenBench::StartDaemon(const std::vector<std::string>& friendlyNames) {
    StopDaemon();
    error_.clear();
    if (basePort_ == 0 || configDir_.empty()) {
        error_ = "no free ports or no temporary folder for the bench";
        return false;
    }
    if (friendlyNames.empty() || friendlyNames.size() > kMaxLines) {
        error_ = "the bench takes 1 to 8 reader lines";
        return false;
    }
    // A daemon of a test that just ended may still be on its way out.
    for (int i = 0; i < 150 && SocketServed(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (SocketServed()) {
        error_ = std::string("a pcscd that this bench did not start serves ") + kSocket +
                 "; run the tests through tools/test as root, which gives them a private /run";
        return false;
    }
    // Errors here, such as the folder already existing, are ignored.
    mkdir("/run/pcscd", 0755);
    std::error_code error;
    std::filesystem::create_directories(configDir_ + "/conf", error);
    {
        std::ofstream conf(configDir_ + "/conf/vpcd");
        for (size_t i = 0; i < friendlyNames.size(); ++i) {
            // The vpcd driver keeps one state per slot number for all the lines that share a
            // loaded copy of it, so each line gets a copy of its own.
            std::string driver = configDir_ + "/driver" + std::to_string(i) + "/libifdvpcd.so";
            std::filesystem::create_directories(configDir_ + "/driver" + std::to_string(i), error);
            std::filesystem::copy_file(kVpcdDriver, driver,
                                       std::filesystem::copy_options::skip_existing, error);
            // The same port serves as the device's port and as its channel id; base 20000 gives
            // 20000, 20002, 20004 for three lines.
            int port = basePort_ + 2 * static_cast<int>(i);
            conf << "FRIENDLYNAME \"" << friendlyNames[i] << "\"\n"
                 << "DEVICENAME /dev/null:" << port << "\n"
                 << "LIBPATH " << driver << "\n"
                 << "CHANNELID " << port << "\n\n";
        }
    }
    // Stored before the wait because ReaderNames builds the expected listing from it.
    friendlyNames_ = friendlyNames;
    int log = open((configDir_ + "/pcscd.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> command = {"/usr/sbin/pcscd", "-f", "-c", configDir_ + "/conf"};
    // unshare forks the daemon into a new pid namespace and kills it when unshare ends, so daemon_
    // is then the unshare process and not pcscd.
    if (ownPidNamespace_)
        command.insert(command.begin(), {"/usr/bin/unshare", "--pid", "--fork", "--kill-child"});
    // SIGTERM reaches the daemon if the test program dies. The parent closes its copy of the log,
    // and the child keeps its own duplicated descriptors.
    daemon_ = Spawn(command, log, SIGTERM);
    close(log);
    // Only a failed fork shows here; a failed exec shows up later when WaitForReaders sees the
    // process end.
    if (daemon_ < 0) {
        error_ = "cannot start /usr/sbin/pcscd";
        return false;
    }
    return WaitForReaders(10000);
}

bool TokenBench::WaitForReaders(int timeoutMs) {
    std::vector<std::string> expected = ReaderNames();
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        // A daemon that has already exited is reaped here, and its log becomes the error text.
        if (waitpid(daemon_, nullptr, WNOHANG) == daemon_) {
            daemon_ = -1;
            error_ = "pcscd ended at start:\n" + FileText(configDir_ + "/pcscd.log");
            return false;
        }
        if (ListedReaders() == expected) {
            // In its own namespace the real daemon is the wrapper's child, found through /proc;
            // otherwise it is the spawned process itself.
            daemonPid_ = ownPidNamespace_ ? ChildOf(daemon_) : daemon_;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error_ = "pcscd did not list the readers in time:\n" + FileText(configDir_ + "/pcscd.log");
    return false;
}

long TokenBench::HighestDaemonThreadNumber() const {
    if (daemonPid_ <= 0) return -1;
    long highest = -1;
    std::error_code error;
    const std::string tasks = "/proc/" + std::to_string(daemonPid_) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        // "NSpid: <outer> ... <innermost>": the last number is the daemon's own namespace's.
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.compare(0, 6, "NSpid:") != 0) continue;
            std::istringstream numbers(line.substr(6));
            long number = -1, last = -1;
            while (numbers >> number) last = number;
            // Over all threads the largest innermost number wins. The result is -1 when the daemon
            // is unknown or no NSpid line is read.
            highest = std::max(highest, last);
        }
    }
    return highest;
}

void TokenBench::StopDaemon() {
    if (daemon_ <= 0) return;
    // In its own namespace the daemon itself gets the signal; the wrapper ends with it.
    kill(daemonPid_ > 0 ? daemonPid_ : daemon_, SIGTERM);
    // Waits up to 5 s for the spawned process to be reaped before SIGKILL.
    EndProcess(daemon_, 5000);
    daemon_ = -1;
    daemonPid_ = -1;
    SocketServed();  // removes what a killed daemon left behind
}

void TokenBench::KillDaemon() {
    if (daemon_ <= 0) return;
    // SIGKILL gives the daemon no chance to remove its socket, so SocketServed cleans up after the
    // process is reaped.
    kill(daemonPid_ > 0 ? daemonPid_ : daemon_, SIGKILL);
    waitpid(daemon_, nullptr, 0);
    daemon_ = -1;
    daemonPid_ = -1;
    SocketServed();  // removes the socket it left behind
}

bool TokenBench::RestartDaemon(const std::vector<std::string>& friendlyNames) {
    StopDaemon();
    return StartDaemon(friendlyNames);
}

TokenSimulator* TokenBench::StartSimulator(int reader, const std::vector<std::string>& options) {
    int fds[2];
    // The child's stdout and stderr go to the write end. The parent closes its copy, so a read
    // sees end of file once the child exits.
    if (pipe(fds) != 0) return nullptr;
    std::vector<std::string> args = {ProgramFolder() + "/ondrel-tokensim", "--reader-port",
                                     std::to_string(ReaderPort(reader))};
    args.insert(args.end(), options.begin(), options.end());
    pid_t pid = Spawn(args, fds[1], SIGKILL);
    close(fds[1]);
    // The first line is "control PORT".
    std::string line;
    pollfd wait = {fds[0], POLLIN, 0};
    char c;
    // Collects bytes until a newline, as long as each byte arrives within 5 s. A child that dies
    // or stays silent ends the loop with a partial line.
    while (line.find('\n') == std::string::npos && poll(&wait, 1, 5000) == 1 &&
           read(fds[0], &c, 1) == 1) {
        line += c;
    }
    close(fds[0]);
    int controlPort = 0;
    // "control 41234\n" gives port 41234. Anything else, or a failed fork, kills the child at once
    // and reports the line read.
    if (pid < 0 || std::sscanf(line.c_str(), "control %d", &controlPort) != 1) {
        if (pid > 0) EndProcess(pid, 0);
        error_ = "the simulator did not start: " + line;
        return nullptr;
    }
    // The bench owns the simulator, so the returned pointer stays valid until the bench is
    // destroyed.
    simulators_.push_back(std::make_unique<TokenSimulator>(pid, controlPort, ReaderPort(reader)));
    return simulators_.back().get();
}

bool TokenBench::WaitCard(int reader, bool present, int timeoutMs) {
    std::vector<std::string> names = ReaderNames();
    // reader indexes ReaderNames, which has two entries per line.
    if (reader < 0 || reader >= static_cast<int>(names.size())) return false;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    SCARDCONTEXT context = 0;
    SCARD_READERSTATE state{};
    state.szReader = names[static_cast<size_t>(reader)].c_str();
    state.dwCurrentState = SCARD_STATE_UNAWARE;
    bool seen = false;
    // A context is established on demand, retried every 10 ms while the daemon is unavailable, and
    // kept across waits until the state matches or the deadline passes.
    while (!seen && Clock::now() < deadline) {
        if (context == 0 && SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) !=
                                SCARD_S_SUCCESS) {
            context = 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        LONG result = SCardGetStatusChange(
            context, static_cast<DWORD>(std::max<int64_t>(left.count(), 1)), &state, 1);
        if (result == SCARD_S_SUCCESS) {
            seen = ((state.dwEventState & SCARD_STATE_PRESENT) != 0) == present;
            // The reported state, without the changed flag, becomes the known state, so the next
            // call waits for a further change.
            state.dwCurrentState = state.dwEventState & ~SCARD_STATE_CHANGED;
        } else if (result != SCARD_E_TIMEOUT) {
            SCardReleaseContext(context);
            context = 0;
            state.dwCurrentState = SCARD_STATE_UNAWARE;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (context != 0) SCardReleaseContext(context);
    return seen;
}
