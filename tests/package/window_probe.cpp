// A Qt plugin that watches an installed program from inside, with no switch of the program's
// own: loaded through QT_QPA_GENERIC_PLUGINS=ondrelprobe (QT_PLUGIN_PATH naming the folder
// above generic/), it reports on stderr each message box that opens (and closes it) and the main
// window with the number of its log list's columns, which start-up creates only once the token
// library has loaded; then it closes the main window, which ends the program. A program that
// shows no main window within 30 seconds is ended with exit status 3.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QGenericPlugin>
#include <QMessageBox>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kPollMs = 100;
constexpr int kGiveUpMs = 30000;

void Report(const QString& line) {
    std::fprintf(stderr, "probe: %s\n", qPrintable(line));
    std::fflush(stderr);
}

// Looks at the visible windows; true once the main window has been seen and closed.
bool Look() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) continue;
        if (auto* box = qobject_cast<QMessageBox*>(window)) {
            Report(QStringLiteral("message: %1").arg(box->text()));
            box->accept();
            return false;
        }
        auto* dialog = qobject_cast<QDialog*>(window);
        if (!dialog || !dialog->windowTitle().startsWith(QLatin1String("TAMREK Ondrel"))) continue;
        const auto* log = dialog->findChild<QTreeView*>();
        Report(QStringLiteral("window: %1").arg(dialog->windowTitle()));
        Report(QStringLiteral("log list columns: %1")
                   .arg(log && log->model() ? log->model()->columnCount() : -1));
        dialog->reject();
        return true;
    }
    return false;
}

}  // namespace

class WindowProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "window_probe.json")

  public:
    QObject* create(const QString& key, const QString&) override {
        if (key.compare(QLatin1String("ondrelprobe"), Qt::CaseInsensitive) != 0) return nullptr;
        auto* poll = new QTimer;
        QElapsedTimer clock;
        clock.start();
        QObject::connect(poll, &QTimer::timeout, [poll, clock] {
            if (Look()) {
                poll->stop();
            } else if (clock.hasExpired(kGiveUpMs)) {
                Report(QStringLiteral("no main window"));
                std::_Exit(3);
            }
        });
        poll->start(kPollMs);
        return poll;
    }
};

#include "window_probe.moc"
