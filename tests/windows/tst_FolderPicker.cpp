// SPDX-License-Identifier: GPL-3.0-or-later
// The folder picker on a small folder tree, driven from the keyboard.
#include "FileFixtures.h"
#include "ModalDriver.h"
#include "TestMain.h"
#include "core/AppState.h"
#include "windows/Controls.h"
#include "windows/FolderList.h"
#include "windows/Vexod.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace tallyfold;
using namespace tallyfold::test;

namespace {

// Opens the real folder picker on a small temporary tree and works it as a user would, by keys and
// button clicks. OpenDir blocks until the picker closes, so a test passes its actions to Pick,
// which arranges for them to run inside that wait and returns the chosen path, empty after a
// cancel. The actions store what they see in local variables, and the comparisons follow once the
// picker is gone. Message and input boxes block in the same way, so their answers must be arranged
// before the key that opens them is sent.
const QString kTitle = u"Открыть папку с mp3-файлами."_s;

QListWidget* List(QWidget* picker)
{
    return picker->findChild<QListWidget*>(u"DirList"_s);
}

QPushButton* Ok(QWidget* picker)
{
    return picker->findChild<QPushButton*>(u"Buttok"_s);
}

QStringList Names(QWidget* picker)
{
    QStringList names;
    for (int i = 0; i < List(picker)->count(); ++i)
        names << List(picker)->item(i)->text();
    return names;
}

// A current item may be unselected in Qt, so both are asked for; without a selected item the
// result is "(none)", which no folder in the tree is called.
QString Selected(QWidget* picker)
{
    const QListWidgetItem* item = List(picker)->currentItem();
    return item && item->isSelected() ? item->text() : u"(none)"_s;
}

// Sends a key to the list once the picker accepts keys again. The wait matters after a message or
// input box has closed, as the picker holds keys back for a while then. If the key opens a modal
// window, the call returns only after that window has been answered.
void Key(QWidget* picker, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    WaitUntilKeysReach(picker);
    QTest::keyClick(List(picker), key, modifiers);
}

// Answers the next input box with text (typed over the proposal) and Enter.
void TypeInInputBox(const QString& text)
{
    // Only arranges the answer; the input box itself comes from the F3 key the test sends next.
    When(u"Создать новую папку"_s, AlwaysReady, [text](QWidget* input) {
        auto* field = input->findChild<QLineEdit*>(u"InText"_s);
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
    });
}

} // namespace

class FolderPickerTest : public QObject
{
    Q_OBJECT
private:
    OwnerFixture fixture_;
    std::unique_ptr<QTemporaryDir> dir_;
    QString root_; // books/ with a, b (holding b1, b2), c; leaf/ empty

    // The action is scheduled first because OpenDir does not return until the picker closes. The
    // action therefore has to end by closing it, with a button, Enter, Escape or close().
    QString Pick(const QString& start, std::function<void(QWidget*)> act)
    {
        When(kTitle, AlwaysReady, std::move(act));
        return OpenDir(start, kTitle);
    }

private slots:
    // Builds a new tree for every test function and data row, so deleting or creating folders in
    // one cannot affect the next.
    void init()
    {
        fixture_.SetUp();
        dir_ = std::make_unique<QTemporaryDir>();
        root_ = dir_->path() + u'/';
        for (const QString& path : {u"books/a"_s, u"books/b/b1"_s, u"books/b/b2"_s, u"books/c"_s,
                                    u"books/.hidden"_s, u"leaf"_s, u"books/10"_s, u"books/9"_s})
            QDir().mkpath(root_ + path);
        WriteBytes(root_ + u"books/file.mp3"_s, "x");
        // The program folder is the fallback for an unusable start folder, so startFolderRules
        // expects its first subfolder.
        TheAppState().AppDir = root_ + u"books/"_s;
    }
    void cleanup() { fixture_.TearDown(); }

    void okRightAwayGivesTheFirstSubfolder()
    {
        QStringList names;
        const QString result = Pick(root_ + u"books/"_s, [&](QWidget* picker) {
            names = Names(picker);
            QVERIFY(Ok(picker)->isEnabled());
            Ok(picker)->click();
        });
        // Numbers sort by value, 9 before 10; the hidden folder and file.mp3 are left out.
        QCOMPARE(names, (QStringList{u"9"_s, u"10"_s, u"a"_s, u"b"_s, u"c"_s}));
        // The first subfolder is selected from the start, so OK without a key gives books/9/ and
        // not books/ itself.
        QCOMPARE(result, root_ + u"books/9/"_s);
    }

    void startFolderRules_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("firstEntry");
        QTest::newRow("empty: the program folder") << QString() << u"9"_s;
        QTest::newRow("relative: the program folder") << u"books/"_s << u"9"_s;
        QTest::newRow("missing: the program folder") << u"/no/such/place/"_s << u"9"_s;
    }

    void startFolderRules()
    {
        QFETCH(QString, start);
        QFETCH(QString, firstEntry);
        const QString result = Pick(start, [](QWidget* picker) { Ok(picker)->click(); });
        QCOMPARE(result, root_ + u"books/"_s + firstEntry + u'/');
    }

    void rootIsListedAndLevelUpStaysThere()
    {
        FolderList rootList;
        // The contents of the real root differ between machines, so a FolderList of the test's own
        // supplies the expected names.
        QVERIFY(rootList.PointTo(u"/"_s));
        QVERIFY(!rootList.subfolders().isEmpty());
        QString current;
        QString selected;
        const QString result = Pick(u"/"_s, [&](QWidget* picker) {
            // Moves off the first entry, so that finding it selected afterwards shows the Left key
            // listed the root anew.
            List(picker)->setCurrentRow(1);
            Key(picker, Qt::Key_Left);
            current = static_cast<Vexod*>(picker)->CurrentPath();
            selected = Selected(picker);
            Ok(picker)->click();
        });
        QCOMPARE(current, u"/"_s);
        QCOMPARE(u'/' + selected, rootList.subfolders().first());
        QCOMPARE(result, rootList.subfolders().first() + u'/'); // never "//"
    }

    void aStartFolderWithoutSubfoldersIsChosenItself()
    {
        // A value the picker cannot give: if the action never ran, the comparison with an empty
        // list fails.
        QStringList names{u"not read"_s};
        const QString result = Pick(root_ + u"leaf/"_s, [&](QWidget* picker) {
            names = Names(picker);
            Ok(picker)->click();
        });
        QCOMPARE(names, QStringList());
        QCOMPARE(result, root_ + u"leaf/"_s);
    }

    void levelUpFromALeafListsItsParent()
    {
        const QString result = Pick(root_ + u"leaf/"_s, [](QWidget* picker) {
            Key(picker, Qt::Key_Left);
            Ok(picker)->click();
        });
        // Going up lists books and leaf and selects the first, not the folder just left, so OK
        // gives books/.
        QCOMPARE(result, root_ + u"books/"_s);
    }

    void intoAFolderWithAndWithoutSubfolders()
    {
        QStringList inside;
        QString afterLeaf;
        const QString result = Pick(root_ + u"books/"_s, [&](QWidget* picker) {
            List(picker)->setCurrentRow(3); // b
            Key(picker, Qt::Key_Right);
            inside = Names(picker);
            List(picker)->setCurrentRow(1); // b2 has no subfolders
            Key(picker, Qt::Key_Right);
            // Entering a folder without subfolders keeps the list of b and moves the selection one
            // row up, from b2 to b1.
            afterLeaf = Selected(picker);
            Key(picker, Qt::Key_Up); // the list's own move: nothing above b1
            Ok(picker)->click();
        });
        QCOMPARE(inside, (QStringList{u"b1"_s, u"b2"_s}));
        QCOMPARE(afterLeaf, u"b1"_s);
        QCOMPARE(result, root_ + u"books/b/b1/"_s);
    }

    // However the folder was reached, its path shows without the separator.
    void thePathShowsWithoutItsSeparator_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("shown");
        QTest::newRow("started with one") << u"books/"_s << 0 << u"books"_s;
        QTest::newRow("started without") << u"books"_s << 0 << u"books"_s;
        // The empty start stands for root_ itself, whose first entry is books, so the Right key
        // leads there.
        QTest::newRow("into a folder") << QString() << int(Qt::Key_Right) << u"books"_s;
        QTest::newRow("a level up") << u"books/b/"_s << int(Qt::Key_Left) << u"books"_s;
        QTest::newRow("the root") << u"/"_s << 0 << u"/"_s;
    }

    void thePathShowsWithoutItsSeparator()
    {
        QFETCH(QString, start);
        QFETCH(int, key);
        QFETCH(QString, shown);
        // "/" is used as it is; the other rows are relative and get root_ in front, both for the
        // start and for the expected text.
        const bool inRoot = start.startsWith(u'/');
        QString label;
        Pick(inRoot ? start : root_ + start, [&](QWidget* picker) {
            if (key != 0)
                Key(picker, Qt::Key(key));
            label = picker->findChild<QLabel*>(u"Dirpath"_s)->toolTip();
            Ok(picker)->click();
        });
        QCOMPARE(label, inRoot ? shown : root_ + shown);
    }

    // The counterpart of stepping into b2: 9 is in row 0 with nothing above it, so no entry stays
    // selected and OK gives the listed folder, books/.
    void intoALeafFromTheFirstEntryLeavesNoSelection()
    {
        QString selected;
        const QString result = Pick(root_ + u"books/"_s, [&](QWidget* picker) {
            Key(picker, Qt::Key_Right); // 9 is a leaf
            selected = Selected(picker);
            Ok(picker)->click();
        });
        QCOMPARE(selected, u"(none)"_s);
        QCOMPARE(result, root_ + u"books/"_s);
    }

    void keysAndTheOkButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("letter disables") << int(Qt::Key_X) << 0 << false;
        QTest::newRow("enter disables") << int(Qt::Key_Return) << 0 << false;
        QTest::newRow("down enables") << int(Qt::Key_Down) << 0 << true;
        QTest::newRow("up enables") << int(Qt::Key_Up) << 0 << true;
        QTest::newRow("shift+down only disables")
            << int(Qt::Key_Down) << int(Qt::ShiftModifier) << false;
    }

    void keysAndTheOkButton()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, enabled);
        // Starts as the wrong answer, so the test fails if the action never runs.
        bool seen = !enabled;
        Pick(root_ + u"books/"_s, [&](QWidget* picker) {
            // The button is enabled when the picker opens. This letter disables it first, so the
            // rows that expect it enabled show the work of their own key.
            Key(picker, Qt::Key_X);
            Key(picker, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            seen = Ok(picker)->isEnabled();
            picker->findChild<QPushButton*>(u"Buttcan"_s)->click();
        });
        QCOMPARE(seen, enabled);
    }

    void deleteAnEmptyFolderAndOneThatHoldsAFile()
    {
        WriteBytes(root_ + u"books/c/keep.txt"_s, "x");
        QString question;
        QString refusal;
        QStringList afterDeletes;
        QString selectionAfter;
        Pick(root_ + u"books/"_s, [&](QWidget* picker) {
            List(picker)->setCurrentRow(2); // a: empty
            // The answer has to be waiting before Delete is sent, because the question blocks
            // inside that key press.
            PressInMessage(u"Вопрос"_s, 1, &question);
            Key(picker, Qt::Key_Delete);
            selectionAfter = Selected(picker);
            // No answer is arranged for this press, since without a selection no question may
            // appear.
            Key(picker, Qt::Key_Delete);    // no selection: nothing happens
            // With a gone the list is 9, 10, b, c, which puts c in row 3, where b was before.
            List(picker)->setCurrentRow(3); // c: holds a file
            // Two boxes follow one key press: the question, then the refusal. Both answers wait at
            // the same time, and their titles keep them apart.
            PressInMessage(u"Вопрос"_s, 1);
            PressInMessage(u"Внимание!"_s, 1, &refusal);
            Key(picker, Qt::Key_Delete);
            List(picker)->setCurrentRow(0); // 9, answered "Нет"
            PressInMessage(u"Вопрос"_s, 2);
            Key(picker, Qt::Key_Delete);
            afterDeletes = Names(picker);
            picker->findChild<QPushButton*>(u"Buttcan"_s)->click();
        });
        QCOMPARE(question, u"Вы действительно хотите удалить папку: \n"_s + root_ +
                               u"books/a\nи все ее содержимое?"_s);
        QCOMPARE(selectionAfter, u"(none)"_s);
        QCOMPARE(refusal, u"Не могу удалить папку: \n"_s + root_ +
                              u"books/c\nОтказано в доступе. Возможно, папка не пуста."_s);
        // Only a is gone: c was refused because of its file, and 9 was kept by the answer.
        QCOMPARE(afterDeletes, (QStringList{u"9"_s, u"10"_s, u"b"_s, u"c"_s}));
        QVERIFY(!QFileInfo::exists(root_ + u"books/a"_s));
        QVERIFY(QFileInfo::exists(root_ + u"books/c/keep.txt"_s));
        QVERIFY(QFileInfo::exists(root_ + u"books/9"_s));
    }

    void createNewExistingAndNestedNames()
    {
        QStringList refusals;
        QStringList names;
        // Starts as true, so the check that F3 disables the OK button cannot pass unless the
        // action ran.
        bool okAfterF3 = true;
        Pick(root_ + u"books/"_s, [&](QWidget* picker) {
            TypeInInputBox(u"Новая"_s);
            Key(picker, Qt::Key_F3);
            okAfterF3 = Ok(picker)->isEnabled();
            // Three names that must be refused: one that exists, one that would nest a folder in
            // another, and the parent folder.
            for (const QString& name : {u"a"_s, u"x/y"_s, u".."_s}) {
                TypeInInputBox(name);
                // emplaceBack adds an empty string and hands out its address. The address stays
                // valid because nothing more is added to the list until Key returns, and by then
                // the box has stored its text there.
                PressInMessage(u"Внимание!"_s, 1, &refusals.emplaceBack());
                Key(picker, Qt::Key_F3);
            }
            // Escape leaves the input box without a name; the list compared below shows that this
            // created nothing.
            When(u"Создать новую папку"_s, AlwaysReady,
                 [](QWidget* input) { QTest::keyClick(input, Qt::Key_Escape); });
            Key(picker, Qt::Key_F3);
            names = Names(picker);
            picker->findChild<QPushButton*>(u"Buttcan"_s)->click();
        });
        QVERIFY(!okAfterF3);
        QCOMPARE(names, (QStringList{u"9"_s, u"10"_s, u"a"_s, u"b"_s, u"c"_s, u"Новая"_s}));
        QVERIFY(QFileInfo(root_ + u"books/Новая"_s).isDir());
        QCOMPARE(refusals.size(), 3);
        QCOMPARE(refusals.at(0), u"Неудаётся создать папку:\na\nВозможно, папка уже существует. "
                                 u"Проверьте ее наличие."_s);
        QVERIFY(refusals.at(1).contains(u"\nx/y\n"_s));
        // The refused x/y must not leave its first half behind as a folder.
        QVERIFY(!QFileInfo::exists(root_ + u"books/x"_s));
    }

    void contextMenuKeyOpensTheActions()
    {
        QPoint at;
        bool shown = false;
        Pick(root_ + u"books/"_s, [&](QWidget* picker) {
            Key(picker, Qt::Key_Menu);
            auto* menu = picker->findChild<QMenu*>(u"MnuOd"_s);
            // The menu does not block like a message box: the key press returns with it still
            // open, so it can be examined here and is closed before the picker.
            shown = menu->isVisible();
            // A menu is a window of its own with a position in screen coordinates, so it is
            // converted to the picker's before the comparison.
            at = picker->mapFromGlobal(menu->pos());
            menu->close();
            picker->findChild<QPushButton*>(u"Buttcan"_s)->click();
        });
        QVERIFY(shown);
        QCOMPARE(at, Vexod::kMenuPoint);
    }

    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("chosen"); // relative to books/, "-" for none
        QTest::newRow("Отмена") << u"Buttcan"_s << u"-"_s;
        QTest::newRow("Открыть") << u"Buttok"_s << u"9/"_s; // the first subfolder
    }

    void enterPressesTheFocusedButton()
    {
        QFETCH(QString, button);
        QFETCH(QString, chosen);
        const QString result = Pick(root_ + u"books/"_s, [&](QWidget* picker) {
            auto* target = picker->findChild<QPushButton*>(button);
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Return);
        });
        // "-" stands for a cancelled picker, which returns an empty string; other rows are
        // appended to books/.
        QCOMPARE(result, chosen == u"-"_s ? QString() : root_ + u"books/"_s + chosen);
    }

    // Both ways out must give the empty string that the cancel button gives, although a subfolder
    // is selected when the picker opens.
    void escapeAndTheWindowManagerCancel()
    {
        QCOMPARE(Pick(root_ + u"books/"_s,
                      [](QWidget* picker) { QTest::keyClick(picker, Qt::Key_Escape); }),
                 QString());
        QCOMPARE(Pick(root_ + u"books/"_s, [](QWidget* picker) { picker->close(); }), QString());
    }

    // Run again at 144 dpi by ctest: the list keeps four rows above its
    // scroll bar, and the labels' captions fit their fixed places.
    void fourRowsShowAtAnyFontSetting()
    {
        QDir().mkpath(root_ + u"many"_s);
        // Eight folders, d0 to d7, are twice the four rows asked for, so the count is limited by
        // the list's height and not by its contents.
        for (int i = 0; i < 8; ++i)
            QDir().mkpath(root_ + u"many/d%1"_s.arg(i));
        int rowsShown = 0;
        bool captionsFit = false;
        Pick(root_ + u"many/"_s, [&](QWidget* picker) {
            QListWidget* list = List(picker);
            // The viewport excludes the scroll bars, and contains() accepts a row only when all of
            // it lies inside, so a row cut off at the edge is not counted.
            const QRect room = list->viewport()->rect();
            for (int row = 0; row < list->count(); ++row)
                rowsShown += room.contains(list->visualItemRect(list->item(row))) ? 1 : 0;
            // Measured while the picker is open, because the labels go away with it; the checks
            // come after it has closed.
            captionsFit = TextFits(picker->findChild<QLabel*>(u"Dirlab"_s)) &&
                          TextFits(picker->findChild<QLabel*>(u"Buttol"_s)); // "Панель управления:"

            picker->findChild<QPushButton*>(u"Buttcan"_s)->click();
        });
        QVERIFY2(rowsShown >= 4, qPrintable(QString::number(rowsShown)));
        QVERIFY(captionsFit);
    }
};

TALLYFOLD_TEST(FolderPickerTest)
#include "tst_FolderPicker.moc"
