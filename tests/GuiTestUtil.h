#pragma once
// What the window's tests share: finding controls by name, moving the
// focus, a window whose dialogs are recorded, a temporary folder.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QToolButton>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QDialog>
#include <QGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <stdexcept>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "tests/DrawTestUtil.h"
#include "engine/Raster.h"
#include "engine/Report.h"
#include "app/FieldControls.h"
#include "app/CarvedPage.h"
#include "engine/Draw.h"
#include "model/Entries.h"
#include "model/Translate.h"
#include "app/LayerView.h"
#include "app/LayoutPage.h"
#include "cam/Relief.h"
#include "app/ReliefView3D.h"
#include "cam/ReliefPicture.h"
#include "app/MainWindow.h"
#include "NumberField/NumberField.h"
#include "tests/HostileDesigns.h"
#include "tests/TestUtil.h"
#include "app/WindowStyle.h"


namespace guitest {

using namespace grovanta;

inline void LeaveField(QWidget* w)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

// The focus comes into the field for `reason`.
inline void FocusInto(QWidget* w, Qt::FocusReason reason)
{
    QFocusEvent in(QEvent::FocusIn, reason);
    QApplication::sendEvent(w, &in);
}

using testutil::ReadFile;

// The window's controls by their names (a field's control is named by its key).
// A control that is missing fails the test (GoogleTest reports the
// exception) instead of handing a null pointer on to crash it.
struct NoSuchControl : std::runtime_error {
    using std::runtime_error::runtime_error;
};
template <class T = QWidget> T* Named(QWidget& w, const char* name)
{
    T* c = w.findChild<T*>(name);
    if (c == nullptr) {
        ADD_FAILURE() << "no control named " << name << " of that type";
        throw NoSuchControl(name);
    }
    return c;
}

// How long a test waits for an event before it gives up and fails: only
// a machine that never delivers it reaches this.
constexpr int kEventLimitMs = 120000;

// Runs the window's events until `condition` holds; a wait that runs out
// fails the test (and returns from it).
#define WAIT_UNTIL(condition)                                                                      \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, guitest::kEventLimitMs))          \
        << "waited in vain for " #condition

// A gate that a worker (a draw or save stub) stops at until the test opens
// it. Its state is shared with the stub, so a stub that runs after the
// test has ended finds it open; the gate opens when it goes out of scope,
// so a failed test never leaves a worker waiting on it.
class Gate {
public:
    Gate() : FState(std::make_shared<State>()) {}
    ~Gate() { Open(); }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    // For the stub: says it came, then waits until the gate is open.
    std::function<void()> Stop() const
    {
        return [s = FState] {
            std::unique_lock<std::mutex> lock(s->M);
            s->Arrived = true;
            s->Changed.notify_all();
            s->Changed.wait(lock, [&] { return s->Opened; });
        };
    }
    // For the stub: waits until the gate is open, without saying it came.
    std::function<void()> WaitOpen() const
    {
        return [s = FState] {
            std::unique_lock<std::mutex> lock(s->M);
            s->Changed.wait(lock, [&] { return s->Opened; });
        };
    }
    bool Arrived() const
    {
        std::lock_guard<std::mutex> lock(FState->M);
        return FState->Arrived;
    }
    void Open() const
    {
        std::lock_guard<std::mutex> lock(FState->M);
        FState->Opened = true;
        FState->Changed.notify_all();
    }

private:
    struct State {
        std::mutex M;
        std::condition_variable Changed;
        bool Arrived = false, Opened = false;
    };
    std::shared_ptr<State> FState;
};
inline NumberField* Spin(QWidget& w, const char* key) { return Named<NumberField>(w, key); }
inline QCheckBox* Check(QWidget& w, const char* key) { return Named<QCheckBox>(w, key); }
// The gallery's thumbnails on its page, in order.
inline std::vector<QToolButton*> Thumbs(QWidget& w)
{
    std::vector<QToolButton*> thumbs;
    for (int k = 0;; ++k) {
        auto* b = w.findChild<QToolButton*>(QString::fromStdString("seed-thumbnail-" + std::to_string(k)));
        if (b == nullptr || b->isHidden()) return thumbs;
        thumbs.push_back(b);
    }
}

struct TempDir : testutil::TempDir {
    QString Prefix() const { return QString::fromStdString(testutil::TempDir::Prefix()); }
};

// The save path chosen as the dialog would choose it: files named `name...` in `dir`.
inline void SaveInto(MainWindow& f, const TempDir& dir, const QString& name)
{
    f.ChooseFile = [path = dir.Prefix() + name](const QString&) { return path; };
    f.SelectSavePath();
}

// A window whose dialogs are recorded instead of shown.
struct Window {
    MainWindow form;
    QStringList errors, notices;
    explicit Window(const QStringList& args = {"grovanta"}) : form(args)
    {
        form.ReportError = [this](const QString& m) { errors << m; };
        form.ReportNotice = [this](const QString& m) { notices << m; };
        // (Closing a changed design lets it go unless a test asks otherwise.)
        form.AskUnsaved = [](const QString&) { return MainWindow::Unsaved::Discard; };
    }
};

} // namespace guitest
