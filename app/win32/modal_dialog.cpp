/*
 * Runs modal dialogs built from res/ templates. RunTemplateDialog builds the template bytes and
 * passes a ModalDialog on its own stack as the init parameter, so the object outlives the dialog.
 * On WM_INITDIALOG, Proc stores that pointer in DWLP_USER and afterwards routes commands to the
 * logic. The logic reads and writes controls through the same object's DialogWindow overrides.
 */
#include "app/win32/modal_dialog.h"

#include "app/win32/dialog_setup.h"
#include "app/win32/dialog_template_builder.h"
#include "app/win32/wide_text.h"
#include "res/resource.h"
#include "res/templates.h"

namespace {

constexpr wchar_t kMessageCaption[] = L"Tamrek Ondrel";

// The dialog as the logic sees it, and what its dialog procedure needs.
class ModalDialog : public ondrel_u16::DialogWindow {
  public:
    ModalDialog(const DialogTemplate& dialogTemplate, ondrel_u16::DialogLogic* logic)
        : template_(dialogTemplate), logic_(logic) {}

    std::u16string GetText(int id) override {
        HWND control = GetDlgItem(hwnd_, id);
        if (!control) return {};
        // Reserves room for the terminating zero, then shrinks to what GetWindowTextW actually
        // copied, which is empty when it fails.
        std::u16string text(GetWindowTextLengthW(control) + 1, u'\0');
        const int length = GetWindowTextW(control, reinterpret_cast<wchar_t*>(text.data()),
                                          static_cast<int>(text.size()));
        text.resize(length > 0 ? length : 0);
        return text;
    }
    void SetText(int id, const std::u16string& text) override {
        SetDlgItemTextW(hwnd_, id, AsWide(text));
    }
    void MessageBox(const std::u16string& text) override { ShowSystemModalMessage(text); }
    void EndDialog(int result) override { ::EndDialog(hwnd_, result); }

    static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_INITDIALOG) {
            auto* self = reinterpret_cast<ModalDialog*>(lParam);
            // Messages that arrive before WM_INITDIALOG find no pointer below and return FALSE for
            // default handling.
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            self->hwnd_ = dialog;
            self->extras_.SetUp(dialog, self->template_);
            SetWindowIcons(dialog);
            return TRUE;  // the dialog manager focuses the first control that takes it
        }
        auto* self = reinterpret_cast<ModalDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
        if (!self) return FALSE;
        switch (message) {
            case WM_COMMAND: {
                const int id = LOWORD(wParam);
                const int code = HIWORD(wParam);
                if (id == IDCANCEL) {
                    ::EndDialog(dialog, IDCANCEL);
                } else if (code == BN_CLICKED || (id == IDOK && lParam == 0)) {
                    if (self->logic_)
                        self->logic_->OnCommand(id, *self);
                    else if (id == IDOK)
                        ::EndDialog(dialog, IDOK);
                }
                return TRUE;
            }
            case WM_CTLCOLORSTATIC:
                // A non-null brush tells the dialog manager to paint the caption label with it;
                // null keeps the default.
                return reinterpret_cast<INT_PTR>(self->extras_.CaptionColours(
                    reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam)));
        }
        return FALSE;
    }

  private:
    const DialogTemplate& template_;
    ondrel_u16::DialogLogic* logic_;
    HWND hwnd_ = nullptr;
    DialogExtras extras_;
};

}  // namespace

int RunTemplateDialog(HWND owner, int templateId, ondrel_u16::DialogLogic* logic) {
    const DialogTemplate* dialogTemplate = FindDialogTemplate(templateId);
    // An unknown template id counts as cancelled and shows nothing.
    if (!dialogTemplate) return IDCANCEL;
    const std::vector<DWORD> bytes = BuildDialogTemplate(*dialogTemplate, IDR_MAINFRAME);
    ModalDialog dialog(*dialogTemplate, logic);
    const INT_PTR result = DialogBoxIndirectParamW(
        GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), owner,
        &ModalDialog::Proc, reinterpret_cast<LPARAM>(&dialog));
    // Every result but IDOK, including -1 when the dialog could not be created or any other value
    // the logic ends with, becomes IDCANCEL.
    return result == IDOK ? IDOK : IDCANCEL;
}

void ShowSystemModalMessage(const std::u16string& text) {
    // MB_SYSTEMMODAL with no owner keeps the box above other windows even when called outside a
    // window.
    MessageBoxW(nullptr, AsWide(text), kMessageCaption, MB_OK | MB_SYSTEMMODAL);
}
