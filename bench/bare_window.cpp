// The reference for the start-up and memory figures: an empty QMainWindow of the program's size
// in a program linked with the same Qt modules. Whatever the real program costs beyond this is
// its own.

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare-window"));
    window.resize(424, 300);
    window.show();
    return QApplication::exec();
}
