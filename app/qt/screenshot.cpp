// Draws the main window as it opens into a PNG: screenshot [output.png] [--about|--key], or after
// a few burns of simulated tokens: screenshot [output.png] --burns BENCH, run inside the token
// bench whose command BENCH lays tokens on its reader 0. Runs on Qt's offscreen platform unless
// another is chosen.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "app/qt/app_icon.h"
#include "app/qt/kestrune_dlg.h"
#include "app/qt/modal_dialog.h"
#include "res/resource.h"

namespace {

// Start-up as with the token library present, without loading one: the log list gets its
// columns.
TokenLibraryLoader PretendLoaded() {
    static int token;
    return {[] { return static_cast<void*>(&token); }, [](void*, TokenApi& api) { api = {}; },
            [](void*& library) { library = nullptr; }};
}

// Runs events until done() holds; false after ten seconds.
bool RunUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(10000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

bool Bench(const QString& bench, const QStringList& arguments) {
    return QProcess::execute(bench, arguments) == 0;
}

// Connects to the bench's reader 0 and burns tokens laid on it one after the other, as an
// operator does; the last one stays on the reader.
bool BurnSomeTokens(CKestruneDlg& dialog, const QString& bench) {
    // The operator reads each message box and closes it.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->accept();
    });
    closer.start(50);
    auto* readers = static_cast<QComboBox*>(dialog.Control(IDC_READERS));
    auto click = [&](int id) { static_cast<QAbstractButton*>(dialog.Control(id))->click(); };
    if (!RunUntil(
            [&] { return readers->findText(QStringLiteral(" 00 00"), Qt::MatchEndsWith) >= 0; }))
        return false;
    readers->setCurrentIndex(readers->findText(QStringLiteral(" 00 00"), Qt::MatchEndsWith));
    click(IDC_CONNECT);
    click(IDC_RANDOM_AFTER_BURN);
    click(IDC_SAVE_CSV);
    click(IDC_RANDOM_SEED);

    const QStringList serials = {"4172031000101", "4172031000102", "4172029000103",
                                 "4172029000104"};
    for (int i = 0; i < serials.size(); ++i) {
        const bool last = i == serials.size() - 1;
        QStringList place = {"place", "0", "--serial", serials[i]};
        if (last) place << "--sealed";  // a token sealed before: its burn fails
        if (!RunUntil([&] { return dialog.Control(IDC_BURN_SEED)->isEnabled(); })) return false;
        click(IDC_BURN_SEED);
        if (!Bench(bench, place)) return false;
        const QString total = QString::number(i + 1);
        if (!RunUntil([&] { return dialog.GetText(IDC_TOTAL) == total.toStdU16String(); }))
            return false;
        if (last) break;
        if (!Bench(bench, {"lift", "0"})) return false;
        if (!RunUntil([&] { return dialog.GetText(IDC_SERIAL).empty(); })) return false;
    }
    return RunUntil([&] { return dialog.Control(IDC_BURN_SEED)->isEnabled(); });
}

bool Save(QWidget& window, const QString& path) {
    window.show();
    QApplication::processEvents();
    return window.grab().save(path);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString path = QStringLiteral("docs/main-window.png");
    int templateId = IDD_KESTRUNE_DIALOG;
    QString bench;  // with --burns: the bench command
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--about"))
            templateId = IDD_ABOUTBOX;
        else if (arg == QLatin1String("--key"))
            templateId = IDD_INPUT_CUSTOMER_KEY;
        else if (arg == QLatin1String("--burns") && i + 1 < args.size())
            bench = QFileInfo(args[++i]).absoluteFilePath();
        else
            path = arg;
    }

    // Start-up opens its log file in the current folder: keep it out of the working tree.
    path = QFileInfo(path).absoluteFilePath();
    QTemporaryDir scratch;
    if (scratch.isValid()) QDir::setCurrent(scratch.path());

    bool saved = false;
    if (templateId == IDD_KESTRUNE_DIALOG) {
        CKestruneDlg dialog(bench.isEmpty() ? PretendLoaded() : TokenLibraryLoader::Real());
        dialog.OnInitDialog();
        dialog.show();
        if (!bench.isEmpty() && !BurnSomeTokens(dialog, bench)) {
            std::fprintf(stderr, "screenshot: the burns on the bench did not go through\n");
            return 1;
        }
        saved = Save(dialog, path);
        dialog.reject();
    } else {
        ModalTemplateDialog dialog(*FindDialogTemplate(templateId), nullptr, LoadAppIcon(),
                                   nullptr);
        saved = Save(dialog, path);
    }
    if (!saved) {
        std::fprintf(stderr, "screenshot: cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}
