/*
 * Adapts GetOpenFileNameW to the logic's text. The pipe filter is converted before the dialog is
 * shown, and the zero-separated result buffer is reduced to one path afterwards.
 */
#include "app/win32/open_file_dialog.h"

#include <commdlg.h>

#include <vector>

#include "app/win32/wide_text.h"

std::u16string ConvertFileFilter(const std::u16string& pipeFilter) {
    std::vector<std::u16string> fields;
    size_t start = 0;
    for (;;) {
        // For "A|*.a||" the fields are "A" and "*.a", then the empty field ends the loop; with no
        // bar left, substr takes the rest of the text.
        const size_t bar = pipeFilter.find(u'|', start);
        const std::u16string field = pipeFilter.substr(start, bar - start);
        if (field.empty()) break;
        fields.push_back(field);
        if (bar == std::u16string::npos) break;
        start = bar + 1;
    }
    std::u16string converted;
    // Only complete description-and-pattern pairs are written, so an odd last field is dropped.
    for (size_t i = 0; i + 1 < fields.size(); i += 2) {
        converted += fields[i];
        converted += u'\0';
        converted += fields[i + 1];
        converted += u'\0';
    }
    // The extra zero ends the list; an empty filter gives a single zero, which ShowOpenFileDialog
    // passes on as no filter.
    converted += u'\0';
    return converted;
}

std::u16string FirstSelectedPath(const std::u16string& buffer) {
    const size_t end = buffer.find(u'\0');
    const std::u16string first = buffer.substr(0, end);
    if (end == std::u16string::npos || end + 1 >= buffer.size() || buffer[end + 1] == u'\0')
        return first;
    // Several files: the folder, then the names.
    const size_t nameEnd = buffer.find(u'\0', end + 1);
    std::u16string folder = first;
    if (!folder.empty() && folder.back() != u'\\') folder += u'\\';
    // For "C:\seeds", zero, "a.txt", zero, "b.txt" this returns "C:\seeds\a.txt".
    return folder + buffer.substr(end + 1, nameEnd - end - 1);
}

std::u16string ShowOpenFileDialog(HWND owner, const std::u16string& pipeFilter) {
    const std::u16string filter = ConvertFileFilter(pipeFilter);
    std::vector<wchar_t> buffer(32768, L'\0');  // room for a multi-selection
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.size() > 1 ? AsWide(filter) : nullptr;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST |
                   OFN_PATHMUSTEXIST;
    if (!GetOpenFileNameW(&dialog)) return {};
    // The whole buffer is passed on, so the zeros between folder and names survive.
    return FirstSelectedPath(FromWide(buffer.data(), buffer.size()));
}
