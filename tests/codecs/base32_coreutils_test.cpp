// Base32 against coreutils' base32, which the Windows build has no counterpart of.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "seeds/base32.h"
#include "tests/codecs/test_bytes.h"

namespace {

// The temporary name carries the run's random seed and the input length, so two lengths never
// share a file; the file is removed after the run.
std::string CoreutilsBase32(const Bytes& bytes) {
    const auto path =
        std::filesystem::temp_directory_path() /
        ("codecs_base32_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "_" + std::to_string(bytes.size()));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // "-w 0" keeps the output on one line, and the single quotes keep the path one shell word.
    const std::string command = "base32 -w 0 '" + path.string() + "'";
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
        EXPECT_EQ(pclose(pipe), 0) << command;
    } else {
        ADD_FAILURE() << "cannot run " << command;
    }
    std::filesystem::remove(path);
    while (!text.empty() && (text.back() == '=' || text.back() == '\n')) text.pop_back();
    return text;
}

TEST(Base32Encode, AgreesWithCoreutilsAndRoundTrips) {
    for (size_t length = 0; length <= 64; ++length) {
        Bytes bytes = RandomBytes(length, static_cast<uint32_t>(length));
        // Lengths 3, 6, 9 and so on end in a zero byte, which the decoder drops.
        if (length % 3 == 0 && length > 0) bytes.back() = 0;  // exercise the trailing-zero rule
        const std::string text = Base32Encode(bytes.data(), bytes.size());
        EXPECT_EQ(text, CoreutilsBase32(bytes)) << length << " bytes";

        // For example, 3 bytes ending in zero encode to 5 characters but decode to 2 bytes.
        Bytes expected = bytes;
        while (!expected.empty() && expected.back() == 0) expected.pop_back();
        // Room for 5 bytes per started group of 8 characters: 26 characters make 4 groups, so 20
        // bytes.
        Bytes decoded(5 * ((text.size() + 7) / 8));
        decoded.resize(static_cast<size_t>(Base32Decode(text.c_str(), decoded.data())));
        EXPECT_EQ(decoded, expected) << length << " bytes";
    }
}

}  // namespace
