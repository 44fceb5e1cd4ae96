// FindForbiddenChar: characters that may not stand in a folder name.
#pragma once

#include <QString>

namespace tallyfold {

// The first of * \ | < > : " ? / in text, by position; empty when none occurs.
QString FindForbiddenChar(const QString& text);

} // namespace tallyfold
