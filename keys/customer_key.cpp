#include "keys/customer_key.h"

#include <QDir>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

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
const QString kKeyMessage = QStringLiteral("Key must be 16 bytes!");

bool IsHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// A key is 32 hex digits: anything else would be stored as an encipherment of other bytes than
// the key in use.
bool IsKeyText(const QString& text) {
    if (text.size() != kKeyDigits) return false;
    for (QChar c : text)
        if (!IsHexDigit(c)) return false;
    return true;
}

// Trailing and leading white space go, then every blank inside.
QString NormaliseKeyText(const QString& text) {
    QString normalised = text.trimmed();
    normalised.remove(u' ');
    return normalised;
}

// The user's configuration folder may not exist yet: made here, it is its owner's alone, as the
// file in it is. A folder that exists keeps its mode.
bool MakeKeyFolder(const std::u16string& folder) {
    std::error_code error;
    const std::filesystem::path path(folder);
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
    g_customerKey.Set(QString::fromStdU16String(clear));
    // The working key is the one copy in clear that stays.
    SecureWipe(buffer, sizeof buffer);
    SecureWipe(clear);
    return 1;
}

int SaveCustomerKey(QString key) {
    if (!IsKeyText(key)) return 0;
    uint8_t buffer[32] = {};
    std::u16string clear = key.toStdU16String();
    HexToBytes(clear, buffer);
    SecureWipe(clear);
    uint32_t room = sizeof buffer;
    if (Sm4EcbCrypt(0, &room, kKeyBytes, buffer, buffer) != 0) {
        SecureWipe(buffer, sizeof buffer);  // still the key in clear
        return 0;
    }
    std::u16string enciphered;
    BytesToHex(kKeyBytes, buffer, enciphered);
    const QString folder = IniFileFolder();
    if (folder.isEmpty() || !MakeKeyFolder(folder.toStdU16String())) return 0;
    const QString path = QDir(folder).filePath(QStringLiteral("KestruneCfg.ini"));
    const bool written =
        WriteIniValue(path, QStringLiteral("CONFIG"), QStringLiteral("CUSTOMER_KEY"),
                      QString::fromStdU16String(enciphered));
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
