// SPDX-License-Identifier: GPL-3.0-or-later
// CP1251 conversion, checked byte for byte against glibc's iconv.
#include "TestMain.h"
#include "services/names/CodePage.h"

#include <iconv.h>
#include <optional>

using namespace Qt::StringLiterals;
using namespace tallyfold;

namespace {

// What glibc makes of one CP1251 byte, or nullopt where it has no character.
std::optional<QString> IconvDecode(unsigned char byte)
{
    // iconv_open takes the target encoding first and the source second.
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    char in[1] = {char(byte)};
    char out[8] = {};
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    const size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (result == size_t(-1))
        return std::nullopt;
    // iconv lowers outLeft by what it writes, so the difference is the length of the UTF-8 text.
    // Byte 0xCF gives a two-byte letter: outLeft falls from 8 to 6 and two bytes are read.
    return QString::fromUtf8(out, qsizetype(sizeof out - outLeft));
}

} // namespace

// Takes the expected characters of the high half from iconv, and those of the other tests from
// literals written here.
class CodePageTest : public QObject
{
    Q_OBJECT
private slots:
    void highHalfAgreesWithIconv_data()
    {
        QTest::addColumn<int>("byte");
        for (int byte = 0x80; byte <= 0xFF; ++byte)
            QTest::addRow("0x%X", byte) << byte;
    }

    void highHalfAgreesWithIconv()
    {
        QFETCH(int, byte);
        const QByteArray raw(1, char(byte));
        const std::optional<QString> expected = IconvDecode(static_cast<unsigned char>(byte));
        if (!expected) {
            // A byte without a character decodes to U+FFFD. There is no way back to check, as
            // U+FFFD itself encodes to a question mark.
            QCOMPARE(DecodeCp1251(raw), QString(QChar(0xFFFD)));
            return;
        }
        QCOMPARE(DecodeCp1251(raw), *expected);
        QCOMPARE(EncodeCp1251(*expected), raw);
    }

    void asciiPassesUnchanged()
    {
        QByteArray ascii;
        for (int byte = 0; byte < 0x80; ++byte)
            ascii.append(char(byte));
        QCOMPARE(EncodeCp1251(DecodeCp1251(ascii)), ascii);
    }

    void unrepresentableCharactersBecomeQuestionMarks()
    {
        // One '?' per character, also for one outside the BMP.
        QCOMPARE(EncodeCp1251(u"a\u00E9\u4E2D\U0001F600b"_s), QByteArray("a???b"));
        QCOMPARE(EncodeCp1251(u"\uFFFD"_s), QByteArray("?"));
    }

    void firstCharOutsideCp1251_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("outside");
        QTest::newRow("latin and cyrillic") << u"Сказки Book7"_s << QString();
        QTest::newRow("signs CP1251 has") << u"Книга №1 «Ёж» — €"_s << QString();
        // A lookup that encoded the text and searched for question marks would wrongly report this
        // one.
        QTest::newRow("a question mark is no substitute") << u"Why?"_s << QString();
        QTest::newRow("accented latin") << u"Pokémon Книга"_s << u"é"_s;
        QTest::newRow("emoji, whole") << u"Book😀"_s << u"😀"_s;
        // Ł, ó and ź are all outside CP1251; only the first is returned.
        QTest::newRow("first by position") << u"ŁódźЖ"_s << u"Ł"_s;
    }

    void firstCharOutsideCp1251()
    {
        QFETCH(QString, text);
        QFETCH(QString, outside);
        QCOMPARE(FirstCharOutsideCp1251(text), outside);
    }

    void textFilesAreUtf8WhenValidElseCp1251_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("utf-8") << QByteArray("\xD0\x9F\xD1\x80\xD0\xB8") << u"При"_s;
        // The byte order mark must not show up in the text.
        QTest::newRow("utf-8 with BOM")
            << QByteArray("\xEF\xBB\xBF\xD0\x9F\xD1\x80\xD0\xB8") << u"При"_s;
        // 0xCF opens a two-byte UTF-8 sequence, but 0xF0 cannot continue it, so the bytes are not
        // valid UTF-8 and are read as CP1251.
        QTest::newRow("cp1251") << QByteArray("\xCF\xF0\xE8") << u"При"_s;
        QTest::newRow("ascii") << QByteArray("Help") << u"Help"_s;
    }

    void textFilesAreUtf8WhenValidElseCp1251()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(DecodeTextFile(bytes), text);
    }
};

TALLYFOLD_TEST(CodePageTest)
#include "tst_CodePage.moc"
