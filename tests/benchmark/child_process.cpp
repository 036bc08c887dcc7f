/*
 * Starts a program with pipes on its standard input and output, and talks to it in lines. Start
 * forks and execs it; Send writes one line; Expect reads lines through ReadLine until one begins
 * with the wanted word, dropping the others. Stop, which the destructor also runs, asks for
 * "quit", closes both pipes and reaps the child, killing it after 5 s. ReadLine keeps any text
 * past the first newline in buffer_, so the next call sees it.
 */
#include "tests/benchmark/child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::vector<std::string>& args,
                                                  const std::string& folder) {
    // toChild's read end becomes the child's standard input, and fromChild's write end becomes its
    // standard output.
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0) return nullptr;
    if (pipe(fromChild) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return nullptr;
    }
    // The pointers point into args, which stays alive in the child until execv replaces it.
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died between fork and prctl, the child has already been reparented and
        // would get no signal, so it ends at once.
        if (getppid() != parent) _exit(127);
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        close(toChild[0]);
        close(toChild[1]);
        close(fromChild[0]);
        close(fromChild[1]);
        // Relative paths in the arguments, such as "line.csv", resolve in folder. Exit code 127
        // reaches the parent only as Expect failing.
        if (chdir(folder.c_str()) != 0) _exit(127);
        // execv does not search PATH, so args[0] must be a path.
        execv(argv[0], argv.data());
        _exit(127);
    }
    // With the child's ends closed here, reading out_ sees end of file once the child exits.
    close(toChild[0]);
    close(fromChild[1]);
    if (pid < 0) {
        close(toChild[1]);
        close(fromChild[0]);
        return nullptr;
    }
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid, toChild[1], fromChild[0]));
}

ChildProcess::~ChildProcess() {
    Stop();
}

bool ChildProcess::Send(const std::string& line) {
    const std::string text = line + "\n";
    // A single write; a short write counts as failure. Writing to a child that has gone fails with
    // EPIPE because main ignores SIGPIPE.
    return write(in_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

bool ChildProcess::ReadLine(std::string& line, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Lines already buffered return without polling.
        const size_t end = buffer_.find('\n');
        if (end != std::string::npos) {
            line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd ready = {out_, POLLIN, 0};
        // poll returns 0 on timeout and -1 on error, and both give false.
        if (poll(&ready, 1, static_cast<int>(left.count())) != 1) return false;
        char chunk[4096];
        const ssize_t n = read(out_, chunk, sizeof chunk);
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

// For example, word "readers" matches the line "readers 2" with rest "2", but it does not match
// "readersX".
bool ChildProcess::Expect(const std::string& word, std::string& rest, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string line;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !ReadLine(line, static_cast<int>(left.count()))) return false;
        if (line == word) {
            rest.clear();
            return true;
        }
        if (line.compare(0, word.size() + 1, word + " ") == 0) {
            rest = line.substr(word.size() + 1);
            return true;
        }
    }
}

// The pid_ guard makes a second Stop, such as the destructor's after an explicit Stop, do nothing.
void ChildProcess::Stop() {
    if (pid_ <= 0) return;
    Send("quit");
    // Closing in_ gives the child end of file on its input.
    close(in_);
    close(out_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}
