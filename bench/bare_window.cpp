// The cheapest possible Qt Widgets window: shows an empty QWidget and exits as soon as the window
// system reports it exposed. It draws no text, so it never starts the font system; the fair
// yardstick for a real window is text_window.

#include "ExposeWatch.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    QApplication app(argc, argv);
    QWidget window;
    window.resize(320, 200);
    window.setWindowTitle("bare_window");
    window.winId(); // creates the native window so its expose events can be watched
    ExposeWatch watch(sinceMain);
    window.windowHandle()->installEventFilter(&watch);
    window.show();
    return app.exec();
}
