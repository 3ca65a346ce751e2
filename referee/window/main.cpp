#include "main_window.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    main_window window;
    window.show();
    // The window goes before the application object, as locals do.
    return application.exec();
}
