// SPDX-License-Identifier: GPL-3.0-or-later
// What each style code makes of the message box, from the product's tables.
#include "TestMain.h"
#include "windows/MessageStyle.h"

using namespace Qt::StringLiterals;
using namespace tallyfold;

// Pins down what StyleFor returns for a message code. Each row of codes_data holds a code with the
// title, the four button captions, the focus and the sound expected of it, and codes compares one
// row at a time. A separate sweep checks the focus rule for codes the table leaves out, and the
// last test covers the two division helpers, zero divisor included. The tests share no state and
// can run in any order.
class MessageStyleTest : public QObject
{
    Q_OBJECT
private slots:
    void codes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("buttons"); // shown captions, "-" for hidden
        QTest::addColumn<int>("focus");           // 1..4
        QTest::addColumn<int>("sound");
        const QString no = u"-"_s;
        QTest::newRow("1") << 1 << u"Ошибка!"_s << QStringList{u"ОК"_s, no, no, no} << 1 << 16;
        QTest::newRow("2") << 2 << u"Ошибка!"_s << QStringList{no, u"Закрыть"_s, no, no} << 2 << 17;
        QTest::newRow("33") << 33 << u"Внимание!"_s << QStringList{u"ОК"_s, no, no, no} << 1 << 32;
        QTest::newRow("67") << 67 << u"Вопрос"_s << QStringList{u"Дда"_s, u"Нет"_s, no, no} << 1
                            << 49;
        // 83 is 67 + 16: title and buttons stay, while the focus moves from button 1 to 2 and the
        // sound from 49 to 57.
        QTest::newRow("83") << 83 << u"Вопрос"_s << QStringList{u"Дда"_s, u"Нет"_s, no, no} << 2
                            << 57;
        QTest::newRow("97") << 97 << u"Сообщение."_s << QStringList{u"ОК"_s, no, no, no} << 1 << 64;
        QTest::newRow("0") << 0 << u"Ошибка!"_s << QStringList{no, u"Продолжить"_s, u"Отмена"_s, no}
                           << 2 << 0;
        QTest::newRow("8") << 8 << u"Ошибка!"_s
                           << QStringList{no, u"Продолжить"_s, u"Отмена"_s, u"Помощь"_s} << 2 << 20;
        // One caption set serves 17, 18 and 20, which differ only in focus (1, 2, 3) and sound
        // (24, 25, 26).
        const QStringList replace{u"Пропустить"_s, u"Заменить"_s, u"Отмена"_s, u"Добавить"_s};
        QTest::newRow("17") << 17 << u"Ошибка!"_s << replace << 1 << 24;
        QTest::newRow("18") << 18 << u"Ошибка!"_s << replace << 2 << 25;
        QTest::newRow("20") << 20 << u"Ошибка!"_s << replace << 3 << 26;
        QTest::newRow("25") << 25 << u"Ошибка!"_s << QStringList{u"ОК"_s, no, no, u"Помощь"_s} << 4
                            << 28;
        QTest::newRow("32") << 32 << u"Внимание!"_s
                            << QStringList{no, u"Продолжить"_s, u"Отмена"_s, no} << 2 << 32;
        QTest::newRow("4") << 4 << u"Ошибка!"_s << QStringList{no, no, u"Отмена"_s, no} << 3 << 18;
        QTest::newRow("6") << 6 << u"Ошибка!"_s
                           << QStringList{u"Пропустить"_s, u"Продолжить"_s, u"Отмена"_s, no} << 1
                           << 19;
        QTest::newRow("135") << 135 << u"Подтвердите."_s
                             << QStringList{u"Дда"_s, u"Нет"_s, u"Отмена"_s, no} << 1 << 83;
        // Codes outside 0 to 159, on either side, must give the same box as 97: a lone OK button
        // and sound 64.
        const QStringList ok{u"ОК"_s, no, no, no};
        QTest::newRow("-1") << -1 << u"Сообщение."_s << ok << 1 << 64;
        QTest::newRow("160") << 160 << u"Сообщение."_s << ok << 1 << 64;
        QTest::newRow("32767") << 32767 << u"Сообщение."_s << ok << 1 << 64;
    }

    void codes()
    {
        QFETCH(int, code);
        QFETCH(QString, title);
        QFETCH(QStringList, buttons);
        QFETCH(int, focus);
        QFETCH(int, sound);
        const MessageStyle style = StyleFor(code);
        QCOMPARE(style.defaultTitle, title);
        QStringList shown;
        // A hidden button counts as "-" whatever its caption holds, so leftover captions cannot
        // fail a row.
        for (int i = 0; i < 4; ++i)
            shown << (style.shown[i] ? style.captions[i] : u"-"_s);
        QCOMPARE(shown, buttons);
        // focusedButton() counts from 0 and the table from 1, so row 25 expects index 3.
        QCOMPARE(style.focusedButton() + 1, focus);
        QVERIFY(style.shown[style.focusedButton()]);
        QCOMPARE(style.soundType, sound);
    }

    void focusedButtonIsAlwaysShown()
    {
        // No row names the code here, so the failure message carries it.
        for (int code = 0; code <= 159; ++code) {
            const MessageStyle style = StyleFor(code);
            QVERIFY2(style.shown[style.focusedButton()], qPrintable(QString::number(code)));
        }
    }

    void remainders()
    {
        QCOMPARE(FractionOf(6, 8), 0.75f);
        QCOMPARE(FractionOf(5, 0), 0.0f);
        // 49 = 32 + 17; a divisor of 0 must give 0 instead of a division.
        QCOMPARE(RemainderOf(49, 32), short(17));
        QCOMPARE(RemainderOf(5, 0), short(0));
    }
};

TALLYFOLD_TEST(MessageStyleTest)
#include "tst_MessageStyle.moc"
