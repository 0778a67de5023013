// The smallest Qt Widgets program that maps a window: the floor that bench/startup.sh measures
// the application's start against, started the same way. Its window is titled by its argument.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("startup"));
    window.resize(200, 40);
    window.show();
    return app.exec();
}
