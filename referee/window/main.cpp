#include "referee/window/main_window.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    // The arguments as bytes, after the application has taken its own
    // options out: decoded to text, a name with bytes that are not valid in
    // the locale's encoding would no longer name its file.
    main_window window(commandLine(argc, argv));
    window.show();
    // The window goes before the application object, as locals do.
    return application.exec();
}
