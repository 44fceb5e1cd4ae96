// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestMain.h"

#include <QCoreApplication>

// Runs the executable's registered test classes under a QCoreApplication, without widgets.
int main(int argc, char** argv)
{
    return tallyfold::test::RunAll<QCoreApplication>(argc, argv);
}
