#include "keys/customer_key.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "dialog/text.h"
#include "keys/hex.h"
#include "keys/ini_writer.h"
#include "keys/program_folder.h"
#include "keys/secure_wipe.h"
#include "keys/sm4.h"
#include "res/resource.h"

SharedText g_customerKey;

namespace {

// The default customer key, enciphered under the storage key; the clear key is never in the
// program.
constexpr char16_t kBuiltInDefault[] = u"BC31EABB212ED9D0E5430E26648340ED";

constexpr int kKeyDigits = 32;
constexpr int kKeyBytes = kKeyDigits / 2;
constexpr char16_t kKeyMessage[] = u"Key must be 16 bytes!";

bool IsHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// A key is 32 hex digits: anything else would be stored as an encipherment of other bytes than
// the key in use.
bool IsKeyText(const std::u16string& text) {
    if (text.size() != kKeyDigits) return false;
    for (char16_t c : text)
        if (!IsHexDigit(c)) return false;
    return true;
}

// Trailing and leading white space go, then every blank inside.
std::u16string NormaliseKeyText(const std::u16string& text) {
    return WithoutChar(Trimmed(text), u' ');
}

// The user's configuration folder may not exist yet: made here, it is its owner's alone, as the
// file in it is. A folder that exists keeps its mode.
bool MakeKeyFolder(const std::u16string& folder) {
    std::error_code error;
    const std::filesystem::path path = PathFromText(folder);
    if (std::filesystem::is_directory(path, error)) return true;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
    if (!std::filesystem::create_directory(path, error)) return false;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, error);
    return !error;
}

}  // namespace

int LoadDefaultCustomerKey() {
    uint8_t buffer[32] = {};
    const std::u16string_view text(kBuiltInDefault);
    HexToBytes(text, buffer);
    uint32_t room = sizeof buffer;
    Sm4EcbCrypt(1, &room, uint32_t(text.size() / 2), buffer, buffer);
    std::u16string clear;
    BytesToHex(kKeyBytes, buffer, clear);
    g_customerKey.Set(clear);
    // The working key is the one copy in clear that stays.
    SecureWipe(buffer, sizeof buffer);
    SecureWipe(clear);
    return 1;
}

int SaveCustomerKey(const std::u16string& key) {
    if (!IsKeyText(key)) return 0;
    uint8_t buffer[32] = {};
    HexToBytes(key, buffer);
    uint32_t room = sizeof buffer;
    if (Sm4EcbCrypt(0, &room, kKeyBytes, buffer, buffer) != 0) {
        SecureWipe(buffer, sizeof buffer);  // still the key in clear
        return 0;
    }
    std::u16string enciphered;
    BytesToHex(kKeyBytes, buffer, enciphered);
    const std::u16string folder = IniFileFolder();
    if (folder.empty() || !MakeKeyFolder(folder)) return 0;
    const bool written =
        WriteIniValue(folder + u"/KestruneCfg.ini", u"CONFIG", u"CUSTOMER_KEY", enciphered);
    return written ? 1 : 0;
}

void CInputCustomerKey::OnCommand(int id, DialogWindow& dialog) {
    if (id == IDC_KEY_CANCEL) {
        dialog.EndDialog(IDCANCEL);
        return;
    }
    if (id != IDC_KEY_ENTER && id != IDOK) return;
    m_strKey = NormaliseKeyText(dialog.GetText(IDC_KEY_EDIT));
    dialog.SetText(IDC_KEY_EDIT, m_strKey);
    if (IsKeyText(m_strKey))
        dialog.EndDialog(IDOK);
    else
        dialog.MessageBox(kKeyMessage);
}

void OnInputCustomerKey(Dialog& dlg) {
    CInputCustomerKey keyDialog;
    if (dlg.ui.RunModalDialog(IDD_INPUT_CUSTOMER_KEY, &keyDialog) != IDOK) return;
    SaveCustomerKey(keyDialog.m_strKey);
    g_customerKey.Set(keyDialog.m_strKey);
}
