// Writes a picture of the main window on a model: tav_gui_screenshot MODEL OUT.png. It starts the
// engine, loads the model, opens the GUI as "ui" does (returning to the caller) and, once the window
// is up, grabs it and closes it. scripts/screenshots.sh runs it under Xvfb.
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "console/hooks.h"
#include "kernel/startup.h"
#include "shell/gui/guistart.h"
#include "shell/gui/mainwindow.h"

#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

int Run(int id, std::initializer_list<const char*> words)
{
    std::vector<char*> argv;
    for (const char* w : words)
        argv.push_back(const_cast<char*>(w));
    argv.push_back(nullptr);
    return FExecute(id, static_cast<int>(words.size()), argv.data());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MODEL OUT.png\n", argv[0]);
        return 2;
    }
    setenv("TAV_NO_PANIC_SAVE", "1", 1);
    QApplication app(argc, argv);
    if (InitModelEngine() != 1)
        return 1;
    if (Run(script::kSymLoadFile, {"symloadfile", argv[1]}) != 1)
        return 1;
    Run(script::kReturnFromUi, {"returnfromui", "y"});
    Run(script::kCopyright, {"copyright", "n"});
    const QString out = QString::fromLocal8Bit(argv[2]);
    bool saved = false;
    // Xvfb has no window manager to maximise the window: it gets the whole screen here.
    QTimer::singleShot(200, &app, [] {
        if (QORBQtMainWindow* window = MainWindow(); window && window->screen())
            window->setGeometry(window->screen()->availableGeometry());
    });
    // The tree pane's share once the new width has arrived, as after a maximised start.
    QTimer::singleShot(800, &app, [] {
        if (QORBQtMainWindow* window = MainWindow())
            window->setInitialSplitterSizes();
    });
    QTimer::singleShot(1500, &app, [&] {
        QORBQtMainWindow* window = MainWindow();
        if (!window)
            return;
        QPixmap shot;
        if (QScreen* screen = window->screen())
            shot = screen->grabWindow(window->winId());
        if (shot.isNull())
            shot = window->grab();
        saved = shot.save(out);
        window->close();
    });
    StartGUI(argc, argv);
    if (!saved) {
        std::fprintf(stderr, "tav_gui_screenshot: could not write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
