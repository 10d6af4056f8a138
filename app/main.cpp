// Grovanta: designs decorative groove patterns for CNC machining of panels.
#include <QApplication>
#include <QStyleFactory>

#include "TForm3.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Grovanta");
    QApplication::setApplicationVersion(GROVANTA_VERSION);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    TForm3 form(QApplication::arguments());
    form.show();
    return app.exec();
}
