/*
 * Creates the Qt application and hands control to theApp.InitInstance; main then returns 0.
 */
#include "tavrotool.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    theApp.InitInstance();
    return 0;
}
