// A child process that the benchmark talks to in lines: commands to its standard input, answers
// from its standard output. It is killed when the benchmark dies.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

class ChildProcess {
  public:
    // Starts args[0] with the arguments in folder; null when it cannot be started.
    static std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& args,
                                               const std::string& folder);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }
    bool Send(const std::string& line);
    // The next line whose first word is `word`, without that word and its blank; false when
    // none comes in time or the process ended.
    bool Expect(const std::string& word, std::string& rest, int timeoutMs);
    // Ends the process: "quit", then a kill if it does not go.
    void Stop();

  private:
    ChildProcess(pid_t pid, int in, int out) : pid_(pid), in_(in), out_(out) {}
    bool ReadLine(std::string& line, int timeoutMs);

    pid_t pid_;
    int in_;
    int out_;
    std::string buffer_;
};
