#include "app/qt/message_boxes.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace {

// Beside its caption a title bar holds the window icon and up to three buttons, each about two
// lines of the title font wide, with some padding.
constexpr int kTitleBarRoomInLines = 6;
// Window managers draw captions in a bold font about a size larger than the dialog font.
constexpr double kTitleFontScale = 1.25;

// The width a title bar needs to show the caption whole.
int CaptionWidth(const QString& caption, const QFont& dialogFont) {
    QFont title = dialogFont;
    title.setBold(true);
    title.setPointSizeF(dialogFont.pointSizeF() * kTitleFontScale);
    const QFontMetrics metrics(title);
    return metrics.horizontalAdvance(caption) + kTitleBarRoomInLines * metrics.height();
}

// A box with an OK button, a title bar with the application icon, the caption and a close box
// only, and at least as wide as its caption needs: Qt fits a box to its text and to the caption
// in the dialog font, which the window manager's larger title font then cuts.
void ShowMessage(QMessageBox& box, Qt::WindowFlags extraFlags) {
    box.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                       Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                       extraFlags);
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    // The OK of the about box carries no icon; neither do these.
    if (QAbstractButton* ok = box.button(QMessageBox::Ok)) ok->setIcon(QIcon());
    // Added last: setting the text or the icon lays the box out anew.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(CaptionWidth(box.windowTitle(), box.font()), 0,
                                      QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
}

}  // namespace

void ShowSystemModalMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kMessageCaption), text, QMessageBox::Ok);
    ShowMessage(box, Qt::WindowStaysOnTopHint);
}

void ShowAppMessage(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), text,
                    QMessageBox::Ok, owner);
    ShowMessage(box, {});
}
