#include "langid.h"
#include "messages.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    SelectMessageTable(systemLangId());
    return 0;
}
