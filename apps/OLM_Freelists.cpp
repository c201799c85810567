// SPDX-License-Identifier: MIT
// The free-list workbench program.
#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return 0;
}
