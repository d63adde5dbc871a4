// The Tremora program.
#include "core/Twips.h"
#include "shell/ui/Startup.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    SetScreenDpiFromPrimaryScreen(); // before any window takes its size in twips
    return Main();
}
