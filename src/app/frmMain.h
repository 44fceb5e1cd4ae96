// SPDX-License-Identifier: GPL-3.0-or-later
// frmMain: the main window, which gathers a book's parameters and runs it.
#pragma once

#include "services/platform/Result.h"

#include <QWidget>
#include <cstdint>

class QCheckBox;
class QDragEnterEvent;
class QDropEvent;
class QMimeData;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tallyfold {
class BarImage;
}

namespace tallyfold {

struct AppState;

class frmMain final : public QWidget
{
    Q_OBJECT
public:
    // The client's size in twips, the largest of the program's windows.
    static constexpr QSize kClientTwips{7650, 4425};

    // Works on TheAppState().
    explicit frmMain(QWidget* parent = nullptr);

    // The controls, for the run's adapter (WindowRun) and for tests.
    QFrame* Namep() const { return Namep_; }
    QLineEdit* Namet() const { return Namet_; }
    QLineEdit* Numet() const { return Numet_; }
    QLineEdit* Vext() const { return Vext_; }
    QCheckBox* PlayCheck() const { return PlayCheck_; }
    QCheckBox* DelCheck() const { return DelCheck_; }
    QCheckBox* PriorCheck() const { return PriorCheck_; }
    QFrame* Prop() const { return Prop_; }
    QLabel* Prol() const { return Prol_; }
    QLineEdit* Prot() const { return Prot_; }
    BarImage* Proi() const { return Proi_; }
    QFrame* Buttop() const { return Buttop_; }
    QPushButton* ButtStart() const { return ButtStart_; }
    QPushButton* ButtOpen() const { return ButtOpen_; }
    QPushButton* ButtQuit() const { return ButtQuit_; }

    std::int16_t BookCounter() const { return BookCounter_; }
    const QString& CustomExtension() const { return CustomExtension_; }
    bool running() const { return running_; }

    // The handlers of the buttons, also reachable from the keyboard.
    void Open();
    // Open's steps once a folder is chosen: the picker's answer, a folder
    // named on the command line or dropped on the window.
    void OpenFolder(const QString& folder);
    void Start();
    void Quit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // A folder (or a file, for its folder) dropped on the window in the Idle
    // or Ready state opens as Open would; during a run it is refused.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Runs the book under bookName and sets the window after it; resumeAgreed:
    // the user chose already to finish the interrupted run.
    void RunTheBook(const QString& bookName, bool resumeAgreed);
    // The folder a drop stands for, empty when it is none this window takes.
    QString DroppedFolder(const QMimeData* data) const;
    void Load();
    // Start's checks of the book name and the digit count, with their
    // messages and focus moves; true when a run may begin. Start moves the
    // focus to a name too short or a digit count that does not fit without
    // a word; F2 says why.
    enum class FocusOnlyRefusal
    {
        Silent,
        Explained,
    };
    bool PassesStartVerdicts(FocusOnlyRefusal quiet = FocusOnlyRefusal::Silent);
    void BuildLayout();
    void ExtensionKey(int key);
    void ExtensionCheck();
    // A standard extension or the one the user agreed to.
    bool ExtensionKnown(const QString& text) const;
    void DigitKey(int key);
    void OptionClicked(QCheckBox* box, OpResult (*save)(bool on), std::int16_t& flag);
    void Help();
    // Esc or closing the window during a run: asks whether to stop it.
    void AskToStop();
    // Ends the program as soon as the event loop runs (at once when it does).
    void QuitOnceTheLoopRuns();
    // The window was destroyed under the program: it ends, a run first
    // stopped after its file in progress.
    void EndWithoutWindow();
    // F2: the book's order before Start, in the help viewer's window.
    void ShowOrder();

    AppState& state_;
    std::int16_t BookCounter_ = 1;
    QString CustomExtension_;
    bool running_ = false;
    bool stopRequested_ = false; // the user asked the run in progress to stop
    bool closeAfterRun_ = false; // and to close the window once it has
    bool askingToStop_ = false;
    bool windowGone_ = false; // destroyed outright: nothing left to ask on
    bool checkingExtension_ = false;

    QFrame* Namep_;
    QLabel* Namel_;
    QLineEdit* Namet_;
    QLabel* Numel_;
    QLineEdit* Numet_;
    QLabel* Vexl_;
    QLineEdit* Vext_;
    QCheckBox* PlayCheck_;
    QCheckBox* DelCheck_;
    QCheckBox* PriorCheck_;
    QFrame* Prop_;
    QLabel* Prol_;
    QLineEdit* Prot_;
    BarImage* Proi_;
    QFrame* Buttop_;
    QPushButton* ButtStart_;
    QPushButton* ButtOpen_;
    QPushButton* ButtQuit_;
};

} // namespace tallyfold
