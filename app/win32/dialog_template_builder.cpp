/*
 * Serialises a res/ dialog template into the in-memory DLGTEMPLATEEX layout. TemplateWriter
 * appends fields as raw bytes. BuildDialogTemplate writes the header and font, then one item per
 * control whose class and style come from Win32ClassOf. Finish pads the result and returns it as
 * DWORDs. Each control item starts on a DWORD boundary, as the format requires.
 */
#include "app/win32/dialog_template_builder.h"

#include <commctrl.h>

#include <cstring>
#include <string>

#include "app/win32/wide_text.h"

namespace {

// Appends to a byte buffer in the template's little-endian layout.
class TemplateWriter {
  public:
    // Raw copies each value's bytes as they lie in memory, which on Windows is already the
    // little-endian order the format uses.
    void Word(WORD value) { Raw(&value, sizeof value); }
    void Dword(DWORD value) { Raw(&value, sizeof value); }
    void Short(short value) { Raw(&value, sizeof value); }
    void Byte(BYTE value) { Raw(&value, sizeof value); }
    void Text(const std::u16string& text) {
        // For example, u"OK" writes six bytes: two characters and the zero.
        Raw(text.c_str(), (text.size() + 1) * sizeof(char16_t));  // with its terminating zero
    }
    void Ordinal(WORD value) {
        // The 0xFFFF marker followed by a number names a resource by id instead of by text.
        Word(0xFFFF);
        Word(value);
    }
    void AlignDword() {
        while (bytes_.size() % sizeof(DWORD) != 0) bytes_.push_back(0);
    }
    std::vector<DWORD> Finish() {
        AlignDword();
        // After AlignDword the byte count is a multiple of four, so the copy fills the vector
        // exactly; 37 bytes are padded to 40 and give ten words.
        std::vector<DWORD> words(bytes_.size() / sizeof(DWORD));
        std::memcpy(words.data(), bytes_.data(), bytes_.size());
        return words;
    }

  private:
    void Raw(const void* data, size_t size) {
        const auto* begin = static_cast<const unsigned char*>(data);
        bytes_.insert(bytes_.end(), begin, begin + size);
    }
    std::vector<unsigned char> bytes_;
};

}  // namespace

Win32ControlClass Win32ClassOf(const ControlTemplate& control) {
    // Every control is a child window, visible unless marked kHidden.
    DWORD style = WS_CHILD;
    if (!(control.style & kHidden)) style |= WS_VISIBLE;
    if (control.style & kDisabled) style |= WS_DISABLED;
    if (control.style & kBorder) style |= WS_BORDER;
    if (control.style & kVScroll) style |= WS_VSCROLL;
    switch (control.kind) {
        case ControlKind::PushButton:
            // kDefaultButton decides whether this is the push button the dialog manager treats as
            // the default.
            style |=
                WS_TABSTOP | (control.style & kDefaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
            if (control.style & kFlat) style |= BS_FLAT;
            return {WC_BUTTONW, style, 0};
        case ControlKind::CheckBox:
            return {WC_BUTTONW, style | WS_TABSTOP | BS_AUTOCHECKBOX, 0};
        case ControlKind::GroupBox:
            return {WC_BUTTONW, style | BS_GROUPBOX, 0};
        case ControlKind::Edit:
            style |= WS_TABSTOP | ES_LEFT;
            if (control.style & kReadOnly) style |= ES_READONLY;
            if (control.style & kAutoHScroll) style |= ES_AUTOHSCROLL;
            return {WC_EDITW, style, 0};
        case ControlKind::Label:
        case ControlKind::CaptionLabel:
            // Labels show their text as it is: an "&" in a serial number is no mnemonic.
            style |= SS_NOPREFIX | (control.style & kCentred ? SS_CENTER : SS_LEFT);
            // SS_ENDELLIPSIS cuts long text with an ellipsis; these same labels get a tooltip in
            // DialogExtras::SetUp.
            if (control.style & kEndEllipsis) style |= SS_ENDELLIPSIS | SS_NOTIFY;
            return {WC_STATICW, style, 0};
        case ControlKind::Icon:
            return {WC_STATICW, style | SS_ICON, 0};
        case ControlKind::ListView:
            // Report view with the selection kept visible while the list has no focus.
            return {WC_LISTVIEWW, style | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 0};
        case ControlKind::ComboBox:
            // CBS_DROPDOWN gives an editable field with a drop-down list.
            style |= WS_TABSTOP | CBS_DROPDOWN;
            if (control.style & kAutoHScroll) style |= CBS_AUTOHSCROLL;
            return {WC_COMBOBOXW, style, 0};
    }
    // A kind the switch does not list becomes a plain static control with the common styles.
    return {WC_STATICW, style, 0};
}

DWORD Win32DialogStyle(const DialogTemplate& dialog) {
    // DS_SHELLFONT includes DS_SETFONT, which is why the header below carries point size, weight,
    // italic, charset and family; DS_CENTER places the dialog, so x and y are left at zero.
    DWORD style = WS_POPUP | WS_CAPTION | DS_SHELLFONT | DS_CENTER;
    if (dialog.style & kSystemMenu) style |= WS_SYSMENU;
    if (dialog.style & kMinimizeBox) style |= WS_MINIMIZEBOX;
    if (dialog.style & kModalFrame) style |= DS_MODALFRAME;
    // kFixedBorder: no sizing frame, which a dialog has only when asked for.
    return style;
}

std::vector<DWORD> BuildDialogTemplate(const DialogTemplate& dialog, int iconId) {
    TemplateWriter out;
    out.Word(1);       // dlgVer
    out.Word(0xFFFF);  // signature: the extended template
    out.Dword(0);      // helpID
    // A main window without owner shows in the task bar.
    out.Dword(dialog.style & kMinimizeBox ? WS_EX_APPWINDOW : 0);
    out.Dword(Win32DialogStyle(dialog));
    // This count must equal the number of items the loop below writes.
    out.Word(static_cast<WORD>(dialog.controls.size()));
    out.Short(0);
    out.Short(0);
    out.Short(static_cast<short>(dialog.width));
    out.Short(static_cast<short>(dialog.height));
    out.Word(0);  // no menu
    out.Word(0);  // the dialog class
    out.Text(Utf8ToUtf16(dialog.title));
    // The point size also fixes the size of a dialog unit, so every coordinate below depends on
    // it.
    out.Word(static_cast<WORD>(dialog.pointSize));
    out.Word(FW_NORMAL);
    out.Byte(FALSE);  // italic
    out.Byte(DEFAULT_CHARSET);
    out.Text(Utf8ToUtf16(dialog.fontFamily));

    for (const ControlTemplate& control : dialog.controls) {
        // Each item must start DWORD-aligned, after the variable-length text of the one before it.
        out.AlignDword();
        const Win32ControlClass cls = Win32ClassOf(control);
        out.Dword(0);  // helpID
        out.Dword(cls.exStyle);
        out.Dword(cls.style);
        out.Short(static_cast<short>(control.x));
        out.Short(static_cast<short>(control.y));
        out.Short(static_cast<short>(control.width));
        out.Short(static_cast<short>(control.height));
        out.Dword(static_cast<DWORD>(control.id));  // kNoId is the dialog manager's -1 as well
        // The window class is written by name rather than as a predefined ordinal.
        out.Text(FromWide(cls.className, std::wcslen(cls.className)));
        if (control.kind == ControlKind::Icon)
            out.Ordinal(static_cast<WORD>(iconId));
        else
            out.Text(Utf8ToUtf16(control.text));
        // Zero bytes of creation data end the item.
        out.Word(0);  // no creation data
    }
    return out.Finish();
}
