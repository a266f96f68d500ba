// The floor of a console start: a Qt program that creates its application object and does nothing.

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return 0;
}
