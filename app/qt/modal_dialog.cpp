/*
 * Shows a dialog template as an application-modal window that passes its commands to an optional
 * DialogLogic, handing it the dialog itself to act on. RunTemplateDialog finds the template and
 * returns the dialog's result.
 */
#include "app/qt/modal_dialog.h"

#include "app/qt/message_boxes.h"
#include "app/qt/qt_text.h"
#include "res/resource.h"

ModalTemplateDialog::ModalTemplateDialog(const DialogTemplate& dialog, DialogLogic* logic,
                                         const QIcon& icon, QWidget* owner)
    : TemplateDialog(dialog, icon, owner), logic_(logic) {
    setWindowModality(Qt::ApplicationModal);
}

int ModalTemplateDialog::DoModal() {
    FocusFirstControl();
    return exec();
}

std::u16string ModalTemplateDialog::GetText(int id) {
    return FromQString(ControlText(Control(id)));
}

void ModalTemplateDialog::SetText(int id, const std::u16string& text) {
    if (QWidget* control = Control(id)) SetControlText(control, ToQString(text));
}

void ModalTemplateDialog::MessageBox(const std::u16string& text) {
    ShowSystemModalMessage(ToQString(text));
}

void ModalTemplateDialog::EndDialog(int result) {
    done(result);
}

// With logic every command, OK included, goes to it; without logic only OK ends the dialog, by
// accept.
void ModalTemplateDialog::OnCommand(int id) {
    if (logic_)
        logic_->OnCommand(id, *this);
    else if (id == IDOK)
        accept();
}

// Enter becomes an OK command, so the logic decides whether Enter closes.
void ModalTemplateDialog::OnEnterKey() {
    OnCommand(IDOK);
}

int RunTemplateDialog(int templateId, DialogLogic* logic, const QIcon& icon, QWidget* owner) {
    const DialogTemplate* dialog = FindDialogTemplate(templateId);
    // An unknown template shows nothing and returns IDCANCEL.
    if (!dialog) return IDCANCEL;
    ModalTemplateDialog modal(*dialog, logic, icon, owner);
    return modal.DoModal();
}
