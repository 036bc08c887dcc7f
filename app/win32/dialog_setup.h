// What a dialog built from a template in res/ needs beyond the template itself: the caption
// labels' font and colours, the edits' length limits, the tooltips of labels that end in "…",
// the menu bar from res/, the system menu's about item and the application icon.
#pragma once

#include <windows.h>

#include <string>

#include "res/templates.h"

// The resources a set-up dialog owns; released with it.
class DialogExtras {
  public:
    DialogExtras() = default;
    DialogExtras(const DialogExtras&) = delete;
    DialogExtras& operator=(const DialogExtras&) = delete;
    ~DialogExtras();

    // On WM_INITDIALOG: sets up the controls of the template.
    void SetUp(HWND dialog, const DialogTemplate& dialogTemplate);
    // On WM_CTLCOLORSTATIC: the caption labels' colours; null for every other control.
    HBRUSH CaptionColours(HWND control, HDC dc) const;
    // After a label's text has changed: its tooltip shows the text whole.
    void UpdateTooltip(HWND control, const std::u16string& text);

  private:
    const DialogTemplate* template_ = nullptr;
    HWND dialog_ = nullptr;
    HFONT captionFont_ = nullptr;
    HBRUSH captionBrush_ = nullptr;
    HWND tooltip_ = nullptr;
};

// The menu bar of menu menuId, fitted so that the client area keeps the template's size.
void AttachMenu(HWND dialog, const DialogTemplate& dialogTemplate);
// A separator and the item of string IDS_ABOUTBOX with command IDM_ABOUTBOX at the end of the
// system menu; nothing when the window has none or the string is empty.
void AppendAboutItem(HWND dialog);
// The application icon (icon resource IDR_MAINFRAME of this module) as big and small icon.
void SetWindowIcons(HWND dialog);
