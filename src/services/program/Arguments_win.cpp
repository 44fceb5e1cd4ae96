// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/program/Arguments.h"

#include <QCoreApplication>

namespace tallyfold {

QStringList ProgramArguments(int, char**)
{
    // argv is in the ANSI code page; Qt reads the wide command line.
    return QCoreApplication::arguments().mid(1);
}

} // namespace tallyfold
