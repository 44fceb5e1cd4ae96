// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestMain.h"

#include <QApplication>

// Runs the executable's registered test classes under a QApplication, for widgets.
int main(int argc, char** argv)
{
    return tallyfold::test::RunAll<QApplication>(argc, argv);
}
