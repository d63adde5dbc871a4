// Must not compile: see CMakeLists.txt.
#include <QWidget>

int probe() { return sizeof(QWidget); }
