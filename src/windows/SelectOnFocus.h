// SPDX-License-Identifier: GPL-3.0-or-later
// Selecting a text box's whole text whenever it gains the focus.
#pragma once

class QLineEdit;

namespace tallyfold {

// From now on every focus gain of edit selects all of its text, so that
// typing replaces it.
void SelectAllOnFocus(QLineEdit* edit);

} // namespace tallyfold
