// The token simulator's side of the vpcd link over any byte stream from the reader: every
// message is a 2-byte big-endian length and its payload. Checks: the answers are well-framed
// messages, none empty; the control codes 00, 01 and 02 get none, 04 the ATR, anything else
// (an APDU) exactly one answer ending in a status word; a message cut off ends the link.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "tests/fuzz/fuzz_check.h"
#include "tokensim/simulator.h"

namespace {

using Frames = std::vector<std::vector<uint8_t>>;

// The whole messages in a byte stream; *rest gets the count of bytes behind the last one.
Frames Split(const std::vector<uint8_t>& stream, size_t* rest) {
    Frames frames;
    size_t at = 0;
    while (stream.size() - at >= 2) {
        const size_t length = size_t(stream[at]) << 8 | stream[at + 1];
        if (stream.size() - at - 2 < length) break;
        frames.emplace_back(stream.begin() + long(at + 2), stream.begin() + long(at + 2 + length));
        at += 2 + length;
    }
    *rest = stream.size() - at;
    return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int link[2];
    FUZZ_CHECK(socketpair(AF_UNIX, SOCK_STREAM, 0, link) == 0);
    // The stream (at most a few kilobytes) fits the socket's buffer: written before any is read.
    FUZZ_CHECK(size == 0 || write(link[0], data, size) == static_cast<ssize_t>(size));
    shutdown(link[0], SHUT_WR);

    // The answers are read as they come, as vpcd does: many small ones would fill the socket.
    std::vector<uint8_t> answers;
    std::thread reader([&] {
        uint8_t buffer[4096];
        for (ssize_t n; (n = read(link[0], buffer, sizeof buffer)) > 0;)
            answers.insert(answers.end(), buffer, buffer + n);
    });
    {
        SimulatorOptions options;
        options.token.customerKey.assign(16, 0x11);
        Simulator simulator(options);
        simulator.AdoptReaderLink(link[1]);  // closed with the simulator, which ends the reader
        while (simulator.ServeReaderMessage()) {
        }
    }
    reader.join();
    close(link[0]);

    size_t cut = 0;
    const Frames requests = Split(std::vector<uint8_t>(data, data + size), &cut);
    size_t trailing = 0;
    const Frames replies = Split(answers, &trailing);
    FUZZ_CHECK(trailing == 0);
    size_t next = 0;
    for (const auto& request : requests) {
        if (request.size() == 1 && request[0] <= 0x02) continue;  // power off, on, reset
        FUZZ_CHECK(next < replies.size());
        const auto& reply = replies[next++];
        if (request.size() == 1 && request[0] == 0x04) {
            FUZZ_CHECK((reply == std::vector<uint8_t>{0x3B, 0x80, 0x80, 0x01, 0x01}));
        } else {
            FUZZ_CHECK(reply.size() >= 2);
        }
    }
    FUZZ_CHECK(next == replies.size());
    return 0;
}
