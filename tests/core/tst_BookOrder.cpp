// SPDX-License-Identifier: GPL-3.0-or-later
// The book's order before Start: its text, planned by the run's own rules.
#include "TestMain.h"
#include "core/BookOrder.h"
#include "services/names/FileNames.h"

using namespace Qt::StringLiterals;
using namespace tallyfold;

class BookOrderTest : public QObject
{
    Q_OBJECT
private slots:
    void text_data()
    {
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QString>("book");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("inside");
        QTest::addColumn<QString>("text");
        QTest::newRow("four digits, beside")
            << QStringList{u"Глава 1.mp3"_s, u"Глава 2.mp3"_s} << u"Book7"_s << u"4"_s << u"gkf"_s
            << 0
            << u"0001.gkf  ←  Глава 1.mp3\n0002.gkf  ←  Глава 2.mp3\n\n"
               u"Плей лист: BOOK_007.m3u в папке результатов"_s;
        QTest::newRow("one digit, mp3, inside")
            << QStringList{u"a.mp3"_s} << u"Сказки"_s << u"1"_s << u"mp3"_s << 1
            << u"1.mp3  ←  a.mp3\n\nПлей лист: СКАЗ_0ки.m3u в папке книги"_s;
        QTest::newRow("an extension as it stands")
            << QStringList{u"a.mp3"_s} << u"Book12"_s << u"8"_s << u"x y"_s << 0
            << u"00000001.x y  ←  a.mp3\n\nПлей лист: BOOK_012.m3u в папке результатов"_s;
        QTest::newRow("a name from a Windows archive, shown as CP1251")
            << QStringList{FileNameFromBytes("\xc3\xeb\xe0\xe2\xe0.mp3")} << u"Book1"_s << u"4"_s
            << u"gkf"_s << 0
            << u"0001.gkf  ←  Глава.mp3\n\nПлей лист: BOOK_001.m3u в папке результатов"_s;
    }

    void text()
    {
        QFETCH(QStringList, sources);
        QFETCH(QString, book);
        QFETCH(QString, digits);
        QFETCH(QString, extension);
        QFETCH(int, inside);
        QFETCH(QString, text);
        AppState state;
        state.SourceFiles = sources + QStringList{QString()};
        state.FileCount = std::int32_t(sources.size());
        state.Options.PlayInside = std::int16_t(inside);
        state.TargetNames = QStringList{u"from an earlier run"_s};
        QCOMPARE(BookOrderText(state, book, digits, extension), text);
        QCOMPARE(state.TargetNames, QStringList{u"from an earlier run"_s}); // nothing changed
    }
};

TALLYFOLD_TEST(BookOrderTest)
#include "tst_BookOrder.moc"
