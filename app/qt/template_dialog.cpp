/*
 * Builds the window in a fixed order. First come the window flags, title, icon, face colour and
 * font from the template. Then the controls are built inside a client widget, and each of their
 * push buttons and check boxes that has an ID is wired to OnCommand. Then the optional menu is
 * built, whose items reach the same OnCommand, and finally the window is fitted to the template's
 * client size. keyPressEvent routes Enter to the focused push button, then to the default button,
 * then to OnEnterKey.
 */
#include "app/qt/template_dialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>

TemplateDialog::TemplateDialog(const DialogTemplate& dialog, const QIcon& icon, QWidget* parent)
    : QDialog(parent), client_(new QWidget(this)) {
    // Without a parent the dialog is a top-level window. CustomizeWindowHint limits the title bar
    // to the hints listed, so the close box appears only with kSystemMenu.
    Qt::WindowFlags flags = (parent ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint |
                            Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
    if (dialog.style & kSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (dialog.style & kMinimizeBox) flags |= Qt::WindowMinimizeButtonHint;
    setWindowFlags(flags);
    setWindowTitle(QString::fromUtf8(dialog.title));
    setWindowIcon(icon);
    // The 3-D face colour of the dialog manager, which the caption labels' background matches.
    QPalette face = palette();
    face.setColor(QPalette::Window, QColor(240, 240, 240));
    setPalette(face);
    // The font must be set before the controls are built: client_ inherits it, and
    // BuildTemplateControls takes the dialog units from client_'s font.
    setFont(DialogFont(dialog.fontFamily, dialog.pointSize));

    controls_ = BuildTemplateControls(dialog, client_, icon);
    for (QWidget* widget : controls_.inOrder) {
        const int id = ControlIdOf(widget);
        if (id == kNoId) continue;
        // Check boxes are QAbstractButtons too, so they reach OnCommand; controls with kNoId were
        // skipped above.
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
    }
    // The menu comes before FitWindow, which reads menuBar_ to place the client area below it.
    if (dialog.menuId != 0) BuildMenu(dialog.menuId);
    FitWindow();
}

QWidget* TemplateDialog::Control(int id) const {
    auto it = controls_.byId.find(id);
    return it == controls_.byId.end() ? nullptr : it->second;
}

void TemplateDialog::BuildMenu(int menuId) {
    const MenuTemplate* menu = FindMenu(menuId);
    // An unknown menu ID leaves menuBar_ null, and the window gets no menu row.
    if (!menu) return;
    menuBar_ = new QMenuBar(this);
    menuBar_->setNativeMenuBar(false);  // part of the window, as the template has it
    for (const MenuPopupTemplate& popup : menu->popups) {
        QMenu* pop = menuBar_->addMenu(QString::fromUtf8(popup.text));
        for (const MenuItemTemplate& item : popup.items) {
            const int command = item.command;
            pop->addAction(QString::fromUtf8(item.text), this,
                           [this, command] { OnCommand(command); });
        }
    }
}

void TemplateDialog::FitWindow() {
    // The template's size is the client area; a menu bar sits above it.
    const int menuHeight = menuBar_ ? menuBar_->sizeHint().height() : 0;
    if (menuBar_) menuBar_->setGeometry(0, 0, controls_.clientSize.width(), menuHeight);
    client_->setGeometry(QRect(QPoint(0, menuHeight), controls_.clientSize));
    setFixedSize(controls_.clientSize.width(), controls_.clientSize.height() + menuHeight);
}

void TemplateDialog::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Keypad Enter carries KeypadModifier, so it still counts as plain; Enter with any other
    // modifier goes to QDialog.
    const bool plain = event->modifiers() == Qt::NoModifier ||
                       (event->key() == Qt::Key_Enter && event->modifiers() == Qt::KeypadModifier);
    if (enter && plain) {
        auto* button = qobject_cast<QPushButton*>(focusWidget());
        if (button && button->isVisible() && button->isEnabled()) {
            button->click();
            return;
        }
        // A default button takes Enter; without one, Enter is the dialog's OK.
        for (QWidget* widget : controls_.inOrder) {
            auto* candidate = qobject_cast<QPushButton*>(widget);
            // The first default button in tab order wins. If it is disabled, Enter does nothing
            // and OnEnterKey is not reached.
            if (candidate && candidate->isDefault() && !candidate->isHidden()) {
                if (candidate->isEnabled()) candidate->click();
                return;
            }
        }
        OnEnterKey();
        return;
    }
    QDialog::keyPressEvent(event);  // Escape cancels
}

void TemplateDialog::FocusFirstControl() {
    for (QWidget* widget : controls_.inOrder) {
        // The TabFocus bit excludes labels and frames, whose focus policy lacks it.
        if (!widget->isHidden() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}
