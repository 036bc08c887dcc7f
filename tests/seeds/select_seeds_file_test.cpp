// Command 1000: choosing a seed file or a seed library.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "dialog/text.h"
#include "res/resource.h"
#include "seeds/seed_source.h"
#include "tests/seeds/seed_test_support.h"
#include "tests/support/fake_window.h"

namespace {

const std::u16string kLoadFailed = u"Failed to load dynamic library!";

int EarlierGetSeed(const char*, int, unsigned char*, int*) {
    return 0;
}

class SelectSeedsFileTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetSeedState(); }
    void Choose(const std::u16string& path) {
        f_.ui.NextFileDialogAnswer(path);
        OnSelectSeedsFile(f_.dlg);
    }
    FakeDialog f_;
    ScratchFolder folder_;
};

TEST_F(SelectSeedsFileTest, SeedFileIsReadWhateverTheCaseOfItsExtension) {
    const std::u16string path = folder_.Write(u"seeds.Txt", "1234567 MFRGGZDF\n");
    Choose(path);

    EXPECT_EQ(f_.ui.fileDialogFilters(),
              Texts{u"Txt Files (*.txt)|*.txt|Dll Files(*.dll)|*.dll|"
                    u"Shared Libraries (*.so)|*.so|All Files (*.*)|*.*||"});
    EXPECT_EQ(f_.state.m_strSeedFile.Get(), path);
    EXPECT_EQ(f_.ui.GetText(IDC_SEEDS_FILE_PATH), path);
    EXPECT_EQ(g_seedSource, kSeedSourceMap);
    EXPECT_EQ(g_seedMap, (SeedMap{{u"1234567", u"6162636465"}}));
    EXPECT_TRUE(f_.ui.messages().empty());
}

TEST_F(SelectSeedsFileTest, MissingSeedFileStillChoosesTheMap) {
    g_seedMap[u"1"] = u"616263";
    Choose(folder_.Path(u"missing.txt"));
    EXPECT_EQ(g_seedSource, kSeedSourceMap);
    EXPECT_EQ(g_seedMap, (SeedMap{{u"1", u"616263"}}));
    EXPECT_TRUE(f_.ui.messages().empty());
}

// A seed the decoder would cut short (a character outside the alphabet), lengthen (bits beyond the
// last byte) or make nothing of refuses the whole file, naming its first such line; nothing of
// it, nor of an earlier file, can then be burnt.
TEST_F(SelectSeedsFileTest, SeedFileWithASeedThatIsNotWhatItLooksLikeIsRefused) {
    struct Case {
        const char* name;
        std::string file;
        std::u16string message;  // empty when the file is taken
        SeedMap map;
    };
    const Case cases[] = {
        {"hex seed", "1 MFRGGZDF\n2 3132333435363738\n", u"Seed is not valid base32 (line 2)", {}},
        {"lower-case seed", "1 mfrggzdf\n", u"Seed is not valid base32 (line 1)", {}},
        {"cut inside", "\n1 MFRGGZDF\r\n2 MFRGGzdf\r\n", u"Seed is not valid base32 (line 3)", {}},
        {"two seeds on a line", "1 MFRGGZDF MFRGGZDF\n", u"Seed is not valid base32 (line 1)", {}},
        {"padding inside", "1 MFRGG===MFRGGZDF\n", u"Seed is not valid base32 (line 1)", {}},
        {"bits beyond the last byte", "1 MFRGH\n", u"Seed is not valid base32 (line 1)", {}},
        {"no seed", "1 MFRGG\n2 \n", u"Seed too short (line 2)", {}},
        {"zero digits only", "1 AAAAAAAA\n", u"Seed too short (line 1)", {}},
        // What other decoders take and ours decodes to the same bytes stays taken.
        {"padding and blanks at the end",
         "1 MFRGG===  \t\n2 MFRGGZDF\n",
         u"",
         {{u"1", u"616263"}, {u"2", u"6162636465"}}},
        {"lines without an entry", "header\n   \n1 MFRGG", u"", {{u"1", u"616263"}, {u"", u""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDialog f;
        g_seedMap = {{u"old", u"00"}};
        f.ui.NextFileDialogAnswer(folder_.Write(u"seeds.txt", c.file));
        OnSelectSeedsFile(f.dlg);
        EXPECT_EQ(f.ui.messages(), c.message.empty() ? Texts() : Texts{c.message});
        EXPECT_EQ(g_seedSource, kSeedSourceMap);
        EXPECT_EQ(g_seedMap, c.map);
    }
}

// Other extensions, no extension and a cancelled dialog change only the stored path.
TEST_F(SelectSeedsFileTest, OtherChoicesChangeOnlyThePath) {
    const std::u16string files[] = {
        folder_.Write(u"seeds.text", "1 MFRGG\n"), folder_.Write(u"seeds", "1 MFRGG\n"),
        folder_.Write(u"seeds.dylib", "not a library"), std::u16string()};
    for (const std::u16string& path : files) {
        SCOPED_TRACE(Utf16ToUtf8(path));
        g_seedMap = {{u"old", u"00"}};
        f_.ui.SetText(IDC_SEEDS_FILE_PATH, u"before");
        Choose(path);
        EXPECT_EQ(f_.state.m_strSeedFile.Get(), path);
        EXPECT_EQ(f_.ui.GetText(IDC_SEEDS_FILE_PATH), path);
        EXPECT_EQ(g_seedSource, kSeedSourceNone);
        EXPECT_EQ(g_seedMap, (SeedMap{{u"old", u"00"}}));
        EXPECT_EQ(g_hSeedLibrary, nullptr);
    }
    EXPECT_TRUE(f_.ui.messages().empty());
}

TEST_F(SelectSeedsFileTest, LibraryThatFailsToLoadKeepsTheEarlierEntryPoint) {
    const std::u16string files[] = {folder_.Write(u"broken.so", "not a library"),
                                    folder_.Write(u"broken.DLL", "not a library"),
                                    folder_.Path(u"missing.Dll")};
    for (const std::u16string& path : files) {
        SCOPED_TRACE(Utf16ToUtf8(path));
        FakeDialog f;
        g_pfnGetSeed = &EarlierGetSeed;
        g_hSeedLibrary = &f;  // any earlier handle
        f.ui.NextFileDialogAnswer(path);
        OnSelectSeedsFile(f.dlg);
        EXPECT_EQ(f.ui.messages(), Texts{kLoadFailed});
        EXPECT_EQ(g_seedSource, kSeedSourceLibrary);
        EXPECT_EQ(g_hSeedLibrary, nullptr);
        EXPECT_EQ(g_pfnGetSeed, &EarlierGetSeed);
    }
}

TEST_F(SelectSeedsFileTest, LibraryWithoutGetSeedStaysLoaded) {
    g_pfnGetSeed = &EarlierGetSeed;
    Choose(folder_.Copy(u"" FIXTURE_NO_GETSEED_LIBRARY, u"plain.so"));
    EXPECT_EQ(f_.ui.messages(), Texts{kLoadFailed});
    EXPECT_EQ(g_seedSource, kSeedSourceLibrary);
    EXPECT_NE(g_hSeedLibrary, nullptr);
    EXPECT_EQ(g_pfnGetSeed, nullptr);
}

// A library's GetSeed stays usable after a later choice fails to load: nothing is unloaded.
TEST_F(SelectSeedsFileTest, LibraryIsAskedForSeedsAndStaysLoaded) {
    g_seedMap = {{u"1", u"616263"}};
    Choose(folder_.Copy(u"" FIXTURE_GETSEED_LIBRARY, u"fixture.SO"));
    ASSERT_NE(g_pfnGetSeed, nullptr);
    EXPECT_TRUE(f_.ui.messages().empty());
    EXPECT_EQ(g_seedSource, kSeedSourceLibrary);
    EXPECT_EQ(g_seedMap, (SeedMap{{u"1", u"616263"}}));

    Choose(folder_.Write(u"broken.so", "not a library"));
    ASSERT_NE(g_pfnGetSeed, nullptr);
    unsigned char seed[96] = {};
    int seedLen = 96;
    EXPECT_EQ(g_pfnGetSeed("abc", 3, seed, &seedLen), 0);
    EXPECT_EQ(seedLen, 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(seed), size_t(seedLen)), "cba");
    EXPECT_NE(g_pfnGetSeed("none", 4, seed, &seedLen), 0);
}

// The burn procedure may hold the seed lock while it waits on a window request; the command
// must keep serving those requests while it waits for the lock, or both threads would hang.
class ServingWindow : public FakeWindow {
  public:
    void ServePendingRequests() override { served = true; }
    std::atomic<bool> served{false};
};

TEST(SelectSeedsFileLock, ServesTheWindowWhileWaitingForTheLock) {
    ResetSeedState();
    ScratchFolder folder;
    ServingWindow ui;
    DialogState state;
    Dialog dlg{ui, state};
    ui.NextFileDialogAnswer(folder.Write(u"seeds.txt", "1 MFRGG\n"));

    std::promise<void> locked;
    std::thread burn([&] {
        std::lock_guard<std::mutex> lock(g_seedLock);
        locked.set_value();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!ui.served && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    locked.get_future().wait();
    OnSelectSeedsFile(dlg);
    burn.join();

    EXPECT_TRUE(ui.served);
    EXPECT_EQ(g_seedMap, (SeedMap{{u"1", u"616263"}}));
}

}  // namespace
