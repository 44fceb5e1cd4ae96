// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/OutputEncoding.h"
#include "cli/Terminal.h"

#include <QStringEncoder>
#include <cerrno>
#include <langinfo.h>
#include <unistd.h>

namespace tallyfold::cli {

bool ErrorsGoToTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

bool TerminalTakesEscapes()
{
    return qgetenv("TERM") != "dumb";
}

namespace {

// Text in the charset of the user's locale (ru_RU.KOI8-R, ru_RU.CP1251), a
// character it lacks as '?'; Qt's own local 8-bit encoding is always UTF-8.
QByteArray InLocaleCharset(const QString& text)
{
    static const QByteArray charset = OutputCharset(::nl_langinfo(CODESET));
    if (charset.compare("UTF-8", Qt::CaseInsensitive) == 0)
        return text.toUtf8();
    QStringEncoder encoder(charset.constData());
    if (!encoder.isValid())
        return text.toUtf8();
    QByteArray bytes = encoder.encode(text);
    bytes.replace('\x1a', '?'); // the substitute character ICU writes for them
    return bytes;
}

} // namespace

void WriteText(std::FILE* stream, const QString& text)
{
    errno = 0;
    const bool written = std::fputs(InLocaleCharset(text).constData(), stream) >= 0;
    FlushAndKeepFailure(stream, written);
}

} // namespace tallyfold::cli
