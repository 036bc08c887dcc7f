// Ctrl-C and requests to terminate (SIGINT and SIGTERM; the console's control events on Windows)
// while a command runs: instead of ending the process at once, they set a flag that the command
// asks, so that it can finish the attempt under way and leave every record on disk.
#pragma once

class InterruptRequests {
  public:
    // Catches them from now on; the previous handling comes back at destruction.
    InterruptRequests();
    ~InterruptRequests();
    InterruptRequests(const InterruptRequests&) = delete;
    InterruptRequests& operator=(const InterruptRequests&) = delete;

    // Whether one came since construction.
    bool Requested() const;
};
