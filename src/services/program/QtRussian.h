// SPDX-License-Identifier: GPL-3.0-or-later
// InstallQtRussian: Qt's own texts (parser messages, text-box menus) in Russian.
#pragma once

namespace tallyfold {

// Loads qtbase_ru.qm from Qt's translations folder into the application,
// whatever the locale: the whole interface is Russian. Returns false when the
// file is missing (Qt's texts then stay English).
bool InstallQtRussian();

} // namespace tallyfold
