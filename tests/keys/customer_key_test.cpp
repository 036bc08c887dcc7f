#include "keys/customer_key.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif
#ifdef __linux__
#include <sched.h>
#include <sys/mount.h>
#endif
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dialog/text.h"
#include "keys/program_folder.h"
#include "keys/sm4.h"
#include "res/resource.h"
#include "tests/keys/reference_sm4.h"
#include "tests/support/fake_window.h"
#include "tests/support/test_files.h"

namespace {

std::u16string Lower(const std::u16string& text) {
    std::u16string lower = text;
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return lower;
}

// The default customer key in clear; the token simulator's tokens start with it as well.
const std::u16string kDefaultKey = u"57EE78C05FFF6B5D0AC061C6E5635B4B";
const std::u16string kOtherKey = u"00112233445566778899AABBCCDDEEFF";
const std::u16string kKeyMessage = u"Key must be 16 bytes!";

class CustomerKey : public ::testing::Test {
  protected:
    void SetUp() override {
        SetStorageKey();
        ASSERT_TRUE(folder_.isValid());
        OverrideProgramFolder(folder_.path());
        g_customerKey.Set(kDefaultKey);
    }
    void TearDown() override { OverrideProgramFolder({}); }

    std::u16string IniPath() const { return folder_.filePath(u"KestruneCfg.ini"); }
    std::string Ini() const { return ReadFileBytes(IniPath()); }
    bool IniExists() const { return std::filesystem::exists(PathFromText(IniPath())); }
    static std::string IniFor(const std::u16string& key) {
        return "[CONFIG]\r\nCUSTOMER_KEY=" + ReferenceEncipher(Utf16ToLatin1(key)) + "\r\n";
    }

    // Runs the About Ondrel command with an operator who types each text in turn and presses the
    // command, then leaves the dialog open (which closes it as cancelled). Returns the field's
    // text after each command.
    Texts RunKeyDialog(const Texts& typed, int command = IDC_KEY_ENTER) {
        Texts shown;
        fake_.ui.NextDialogScript([&](DialogLogic* logic, DialogWindow& window) {
            for (const std::u16string& text : typed) {
                window.SetText(IDC_KEY_EDIT, text);
                logic->OnCommand(command, window);
                shown.push_back(window.GetText(IDC_KEY_EDIT));
            }
        });
        OnInputCustomerKey(fake_.dlg);
        return shown;
    }

    TempFolder folder_;
    FakeDialog fake_;
};

TEST_F(CustomerKey, StartUpDerivesTheDefaultKeyFromTheBuiltInText) {
    g_customerKey.Set({});
    LoadDefaultCustomerKey();
    EXPECT_EQ(g_customerKey.Get(), kDefaultKey);
    // The built-in text is the default key's encipherment under the storage key.
    EXPECT_EQ(ReferenceDecipher("BC31EABB212ED9D0E5430E26648340ED"), Utf16ToLatin1(kDefaultKey));
    EXPECT_NE(StorageKeyBytes(), std::string(16, '\0'));
}

TEST_F(CustomerKey, KeyDialog) {
    struct Case {
        const char* name;
        std::u16string typed;
        int command;
        bool accepted;
        std::u16string shown;  // the field after the command
    };
    const Case cases[] = {
        {"32 hex digits, as typed", kOtherKey, IDC_KEY_ENTER, true, kOtherKey},
        {"the Enter key", kOtherKey, IDOK, true, kOtherKey},
        {"lower case", Lower(kOtherKey), IDC_KEY_ENTER, true, Lower(kOtherKey)},
        {"surrounding white space", u"\t" + kOtherKey.substr(0, 30) + u" ", IDC_KEY_ENTER, false,
         kOtherKey.substr(0, 30)},
        {"blanks inside", kOtherKey.substr(0, 8) + u" " + kOtherKey.substr(8, 23), IDC_KEY_ENTER,
         false, kOtherKey.substr(0, 31)},
        {"empty", u"", IDOK, false, u""},
        {"non-hex", kOtherKey.substr(0, 31) + u"G", IDC_KEY_ENTER, false,
         kOtherKey.substr(0, 31) + u"G"},
        {"a tab inside", kOtherKey.substr(0, 16) + u"\t" + kOtherKey.substr(17), IDC_KEY_ENTER,
         false, kOtherKey.substr(0, 16) + u"\t" + kOtherKey.substr(17)},
        {"too long", kOtherKey + u"0", IDC_KEY_ENTER, false, kOtherKey + u"0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(PathFromText(IniPath()));
        g_customerKey.Set(kDefaultKey);
        const Texts before = fake_.ui.messages();

        EXPECT_EQ(RunKeyDialog({c.typed}, c.command), Texts{c.shown});

        const Texts all = fake_.ui.messages();
        const Texts shownMessages(all.begin() + std::ptrdiff_t(before.size()), all.end());
        if (c.accepted) {
            EXPECT_TRUE(shownMessages.empty());
            EXPECT_EQ(g_customerKey.Get(), c.typed);
            EXPECT_EQ(Ini(), IniFor(AsciiUpper(c.typed)));  // the stored value is upper case
        } else {
            EXPECT_EQ(shownMessages, Texts{kKeyMessage});
            EXPECT_EQ(g_customerKey.Get(), kDefaultKey);
            EXPECT_FALSE(IniExists());
        }
    }
}

TEST_F(CustomerKey, RefusedKeyKeepsTheDialogOpenForAnotherTry) {
    EXPECT_EQ(RunKeyDialog({u"not a key", kOtherKey}), (Texts{u"notakey", kOtherKey}));
    EXPECT_EQ(fake_.ui.messages(), Texts{kKeyMessage});
    EXPECT_EQ(g_customerKey.Get(), kOtherKey);
    EXPECT_EQ(Ini(), IniFor(kOtherKey));
}

TEST_F(CustomerKey, CancelChangesNothing) {
    const std::string existing = "[CONFIG]\r\nCUSTOMER_KEY=1234\r\n";
    ASSERT_TRUE(WriteFileBytes(IniPath(), existing));
    // The Cancel button after typing a good key; then Escape (the script leaves it open).
    RunKeyDialog({kOtherKey}, IDC_KEY_CANCEL);
    RunKeyDialog({});
    EXPECT_EQ(g_customerKey.Get(), kDefaultKey);
    EXPECT_EQ(Ini(), existing);
    EXPECT_TRUE(fake_.ui.messages().empty());
}

TEST_F(CustomerKey, SavingTwiceKeepsOneValueAndEveryOtherLine) {
    ASSERT_TRUE(WriteFileBytes(
        IniPath(),
        "; Kestrune\r\n[CONFIG]\r\nMODE=2\r\nCUSTOMER_KEY=OLD\r\nZ=3\r\n[OTHER]\r\nA=1\r\n"));
    RunKeyDialog({Lower(kDefaultKey)});
    RunKeyDialog({kOtherKey});
    EXPECT_EQ(Ini(), "; Kestrune\r\n[CONFIG]\r\nMODE=2\r\nCUSTOMER_KEY=" +
                         ReferenceEncipher(Utf16ToLatin1(kOtherKey)) +
                         "\r\nZ=3\r\n[OTHER]\r\nA=1\r\n");
    EXPECT_EQ(g_customerKey.Get(), kOtherKey);

    // The file is never read back: a restart works with the default key again.
    LoadDefaultCustomerKey();
    EXPECT_EQ(g_customerKey.Get(), kDefaultKey);
}

TEST_F(CustomerKey, SaveRefusesWhatIsNotAKey) {
    EXPECT_EQ(SaveCustomerKey(kOtherKey.substr(0, 31) + u"x"), 0);
    EXPECT_EQ(SaveCustomerKey(kOtherKey + kOtherKey + kOtherKey), 0);
    EXPECT_FALSE(IniExists());
    EXPECT_EQ(SaveCustomerKey(kOtherKey), 1);
    EXPECT_EQ(Ini(), IniFor(kOtherKey));
}

#ifndef _WIN32
mode_t ModeOf(const std::u16string& path) {
    struct stat info {};
    return stat(Utf16ToUtf8(path).c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// The file holds the enciphered key, and the key that enciphers it is in the program: it is its
// owner's alone, whether new or left readable by an earlier run.
TEST_F(CustomerKey, KeyFileIsReadableByItsOwnerOnly) {
    const mode_t oldMask = umask(022);
    RunKeyDialog({kOtherKey});
    EXPECT_EQ(ModeOf(IniPath()), mode_t(0600));
    ASSERT_EQ(chmod(Utf16ToUtf8(IniPath()).c_str(), 0644), 0);
    RunKeyDialog({kDefaultKey});
    EXPECT_EQ(ModeOf(IniPath()), mode_t(0600));
    EXPECT_EQ(Ini(), IniFor(kDefaultKey));
    umask(oldMask);
}
#endif

#ifdef __linux__
// Root writes into any folder, but not through a read-only mount: the folder bound read-only onto
// itself, in a mount namespace of the test's own. False when the system does not allow it.
bool BindReadOnly(const std::u16string& folder) {
    static const bool privateMounts =
        unshare(CLONE_NEWNS) == 0 &&
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    const std::string path = Utf16ToUtf8(folder);
    return privateMounts && mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           mount(nullptr, path.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}
#endif

#ifndef _WIN32
bool Writable(const std::u16string& folder) {
    return access(Utf16ToUtf8(folder).c_str(), W_OK) == 0;
}

TEST_F(CustomerKey, WhereTheProgramFolderIsReadOnlyTheFileGoesToTheUserConfigFolder) {
    // An installed program: its folder belongs to the system.
    ASSERT_EQ(chmod(Utf16ToUtf8(folder_.path()).c_str(), 0555), 0);
    bool bound = false;
#ifdef __linux__
    if (Writable(folder_.path())) bound = BindReadOnly(folder_.path());
#endif
    if (Writable(folder_.path()))
        GTEST_SKIP() << "the folder cannot be made read-only for root here";
    TempFolder home;
    ASSERT_TRUE(home.isValid());
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string oldConfig = saved != nullptr ? saved : "";
    setenv("XDG_CONFIG_HOME", Utf16ToUtf8(home.path()).c_str(), 1);

    const mode_t oldMask = umask(022);
    RunKeyDialog({kOtherKey});
    umask(oldMask);

    const std::u16string ini = home.filePath(u"TamrekOndrel/KestruneCfg.ini");
    EXPECT_EQ(ReadFileBytes(ini), IniFor(kOtherKey));
    // The folder made for it is the owner's alone too.
    EXPECT_EQ(ModeOf(home.filePath(u"TamrekOndrel")), mode_t(0700));
    EXPECT_EQ(ModeOf(ini), mode_t(0600));
    EXPECT_FALSE(IniExists());
    EXPECT_EQ(g_customerKey.Get(), kOtherKey);

    if (saved == nullptr)
        unsetenv("XDG_CONFIG_HOME");
    else
        setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
#ifdef __linux__
    if (bound) umount2(Utf16ToUtf8(folder_.path()).c_str(), MNT_DETACH);
#endif
    chmod(Utf16ToUtf8(folder_.path()).c_str(), 0700);
}

// Without $XDG_CONFIG_HOME the user's configuration folder is ~/.config.
TEST(IniFileFolder, WithoutXdgConfigHomeIsTheHomeConfigFolder) {
    OverrideProgramFolder(u"/no/such/program/folder");  // a folder no one can write into
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string oldConfig = savedConfig != nullptr ? savedConfig : "";
    const char* savedHome = std::getenv("HOME");
    const std::string oldHome = savedHome != nullptr ? savedHome : "";
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/home/operator", 1);
    EXPECT_EQ(IniFileFolder(), u"/home/operator/.config/TamrekOndrel");
    setenv("XDG_CONFIG_HOME", "", 1);  // empty counts as unset
    EXPECT_EQ(IniFileFolder(), u"/home/operator/.config/TamrekOndrel");
    setenv("XDG_CONFIG_HOME", "/etc/xdg-elsewhere", 1);
    EXPECT_EQ(IniFileFolder(), u"/etc/xdg-elsewhere/TamrekOndrel");
    if (savedHome != nullptr) setenv("HOME", oldHome.c_str(), 1);
    if (savedConfig != nullptr)
        setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    OverrideProgramFolder({});
}
#endif

TEST(ProgramFolder, IsTheFolderOfTheRunningProgram) {
#ifdef _WIN32
    const char* program = "/ondrel_keys_tests.exe";
#else
    const char* program = "/ondrel_keys_tests";
#endif
    EXPECT_TRUE(
        std::filesystem::is_regular_file(PathFromText(ProgramFolderText() + Utf8ToUtf16(program))));
}

}  // namespace
