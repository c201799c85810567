// SPDX-License-Identifier: MIT
// The pile-sort window on large studies, under the offscreen platform: showing a matrix grid (2,000 x 2,000
// aggregate-sized up to a 5,000 x 5,000 agreement matrix), scrolling it, and the whole road from File/Open
// of a generated study to "Processed." with every grid filled and drawn; and File/Open of a 10 MB file of one
// line that is no study, with its Text Data shown, a keystroke typed into such a line, and Ctrl+V of one long
// line beside SetText of the same text.
//
//   WindowBench                              every benchmark
//   WindowBench --benchmark_filter=Road      the road alone (one study per run keeps the peak memory apart)
//
// Memory figures come from the kernel's resident-set counters: grid_MB is what the first fill of a grid
// added, peak_MB the highest resident size of the whole process during the road.
#include "bench/LongLineFile.h"
#include "bench/StudyGenerator.h"
#include "core/uCommonObjects.h"
#include "core/uGlobalVars.h"
#include "core/uLogSink.h"
#include "core/uPilesorts.h"
#include "core/ui/uDisplayShared.h"
#include "core/ui/uSourceEditor.h"
#include "core/utmat.h"
#include "pilesorts/fDisplayWin.h"
#include "pilesorts/fMain.h"
#include "pilesorts/uManager.h"
#include "platform/uEvents.h"
#include "platform/uPageControl.h"
#include "platform/uStringAlignGrid.h"

#include "WindowBenchMain.h"
#include "tests/common/DisplayWinBaseTestAccess.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

double MillisecondsSince(TClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

/// A field of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double StatusMegabytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stod(line.substr(field.size() + 1)) / 1024.0; // the kernel counts kB
        }
    }
    return 0.0;
}

/// Starts the peak resident size afresh from the current one.
void ResetPeakMemory()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

/// Subjects s1 ... sN, every tenth disabled.
void MakeSubjects(TSubjects& subjects, int count)
{
    subjects.AddDataHeader(QStringLiteral("ID"));
    for (int index = 1; index <= count; ++index) {
        subjects.AddDataRow(QStringLiteral("s%1").arg(index));
    }
    subjects.AssignVariableKinds();
    for (int index = 0; index < count; index += 10) {
        subjects.SetEnabled(index, false);
    }
}

/// A symmetric matrix of proportions with a missing cell now and then.
void MakeMatrix(tsmat& matrix, int count)
{
    matrix.SetSize(count, count);
    for (int r = 1; r <= count; ++r) {
        float* row = matrix.RowPtr(r) - 1;
        for (int c = 1; c <= count; ++c) {
            const int low = std::min(r, c);
            const int high = std::max(r, c);
            row[c] = (low * 7 + high * 13) % 97 == 0 ? 1e38f : float((low * 31 + high * 17) % 1000) / 1000.0f;
        }
    }
}

/// A display window on screen with its agreement tab current, and a matrix over subjects to show on it.
struct TMatrixWindow
{
    explicit TMatrixWindow(int count)
    {
        MakeSubjects(Subjects, count);
        MakeMatrix(Matrix, count);
        Window.resize(1600, 1000);
        Window.show();
        Window.ShowTab(TTabKind::RespAgr, true);
        QCoreApplication::processEvents();
    }
    void Fill() { Window.FillSquareMatrix(TTabKind::RespAgr, Matrix, Subjects); }
    TStringAlignGrid* Grid() const { return TDisplayWinBaseTestAccess::Grid(Window, TTabKind::RespAgr); }

    TSubjects Subjects;
    tsmat Matrix;
    TfrmDisplayWin Window;
};

void BM_ShowMatrixGrid(benchmark::State& state)
{
    const int count = int(state.range(0));
    TMatrixWindow shown(count);
    TStringAlignGrid* grid = shown.Grid();

    const double before = StatusMegabytes("VmRSS");
    const auto first = TClock::now();
    shown.Fill();
    grid->viewport()->repaint();
    state.counters["first_ms"] = MillisecondsSince(first);
    const double grown = StatusMegabytes("VmRSS") - before;

    double fillMs = 0;
    double paintMs = 0;
    for (auto _ : state) {
        auto start = TClock::now();
        shown.Fill();
        fillMs += MillisecondsSince(start);
        start = TClock::now();
        grid->viewport()->repaint(); // the visible cells drawn, as the user sees them
        paintMs += MillisecondsSince(start);
    }
    state.counters["fill_ms"] = fillMs / double(state.iterations());
    state.counters["paint_ms"] = paintMs / double(state.iterations());
    state.counters["cells"] = double(count) * count;
    state.counters["matrix_MB"] = double(count) * count * sizeof(float) / (1024.0 * 1024.0);
    state.counters["grid_MB"] = grown;
}
BENCHMARK(BM_ShowMatrixGrid)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

/// One step of scrolling through a 2,000 x 2,000 grid: a page down or right, then the new cells drawn.
void BM_ScrollMatrixGrid(benchmark::State& state)
{
    const int count = int(state.range(0));
    TMatrixWindow shown(count);
    shown.Fill();
    QCoreApplication::processEvents();
    TStringAlignGrid* grid = shown.Grid();
    QScrollBar* down = grid->verticalScrollBar();
    QScrollBar* right = grid->horizontalScrollBar();
    bool vertical = true;
    for (auto _ : state) {
        QScrollBar* bar = vertical ? down : right;
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        grid->viewport()->repaint();
        vertical = !vertical;
    }
    state.counters["cells"] = double(count) * count;
}
BENCHMARK(BM_ScrollMatrixGrid)->Arg(2000)->Unit(benchmark::kMillisecond);

/// The Text Data editor taking in the whole text of a generated study, as after a load, and drawing it.
void BM_ShowTextData(benchmark::State& state)
{
    TStudyShape shape;
    shape.Items = int(state.range(0));
    shape.Respondents = int(state.range(1));
    const QString text = GenerateStudy(shape).ToDataLanguage().join(u'\n');
    TfrmDisplayWin window;
    window.resize(1600, 1000);
    window.show();
    QCoreApplication::processEvents();
    QPlainTextEdit* editor = TDisplayWinBaseTestAccess::Source(window);
    for (auto _ : state) {
        const QSignalBlocker quiet(editor);
        editor->setPlainText(text);
        editor->moveCursor(QTextCursor::Start);
        editor->viewport()->repaint();
    }
    state.counters["lines"] = double(editor->document()->blockCount());
    state.counters["chars"] = double(text.size());
}
BENCHMARK(BM_ShowTextData)->Args({200, 2000})->Args({500, 5000})->Unit(benchmark::kMillisecond);

/// The log sink of a window nobody reads: lines are dropped.
class TSilentSink : public ILogSink
{
public:
    void AddLine(const QString&) override {}
};

/// The main window with a clock on its status bar: each status text is stamped when it is shown.
class TTimedMain : public TfrmMain
{
public:
    void SetStatusText(const QString& text) override
    {
        Stamps.push_back({text, TClock::now()});
        TfrmMain::SetStatusText(text);
    }
    /// Milliseconds from the first showing of status to the next status after it; 0 when not shown.
    double Span(const QString& status) const
    {
        for (size_t index = 0; index + 1 < Stamps.size(); ++index) {
            if (Stamps[index].Text == status) {
                return std::chrono::duration<double, std::milli>(Stamps[index + 1].At - Stamps[index].At)
                    .count();
            }
        }
        return 0.0;
    }
    /// Milliseconds from start to the first showing of status.
    double Until(const QString& status, TClock::time_point start) const
    {
        for (const TStamp& stamp : Stamps) {
            if (stamp.Text == status) {
                return std::chrono::duration<double, std::milli>(stamp.At - start).count();
            }
        }
        return 0.0;
    }

    struct TStamp
    {
        QString Text;
        TClock::time_point At;
    };
    std::vector<TStamp> Stamps;
};

/// From File/Open of a generated study to "Processed." with the attribute, aggregate and agreement grids
/// filled and the window drawn. The pause after loading (750 ms, to let the log be read) is switched off and
/// not counted. read_ms, check_ms and process_ms are the engine's parts of the road, timed on their own on
/// the same file; the rest of the road is the window's. The road_* counters split the road itself by its
/// status texts: until reading starts, reading, checking, processing with the result grids filled (up to
/// "Processed."), and the rest (the text, the attribute grids, showing the tabs, drawing).
void BM_WindowRoad(benchmark::State& state)
{
    TStudyShape shape;
    shape.Items = int(state.range(0));
    shape.Respondents = int(state.range(1));
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("study.txt"));
    {
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the study");
            return;
        }
        file.write(GenerateStudy(shape).ToDataLanguage().join(QStringLiteral("\r\n")).toUtf8());
    }
    SetDelaysEnabled(false);
    double readMs = 0;
    double checkMs = 0;
    double processMs = 0;
    bool timedAlone = true;
    {
        TSilentSink sink;
        ILogSink* previous = SetLogSink(&sink);
        TPilesortsObject data;
        auto start = TClock::now();
        timedAlone = data.LoadFromFile(fileName).ok();
        readMs = MillisecondsSince(start);
        start = TClock::now();
        data.CheckIntegrity().code();
        checkMs = MillisecondsSince(start);
        start = TClock::now();
        timedAlone = data.Process().ok() && timedAlone;
        processMs = MillisecondsSince(start);
        SetLogSink(previous);
    }
    double peak = 0;
    bool processed = true;
    for (auto _ : state) {
        ResetPeakMemory();
        {
            TTimedMain main; // the program started and its window drawn: the road starts at File/Open
            main.resize(1600, 1000);
            main.show();
            QCoreApplication::processEvents();
            const auto start = TClock::now();
            main.OpenSource(fileName);
            QCoreApplication::processEvents(); // the last fills drawn
            const double total = MillisecondsSince(start);
            processed = processed && main.StatusText() == QStringLiteral(" Processed.");
            state.SetIterationTime(total / 1000.0);
            const double before = main.Until(QStringLiteral("Reading pilesorts ..."), start);
            const double reading = main.Span(QStringLiteral("Reading pilesorts ..."));
            const double checking = main.Span(QStringLiteral("Data integrity checking ..."));
            const double processing = main.Span(QStringLiteral("Processing pilesorts ..."));
            state.counters["road_start_ms"] = before;
            state.counters["road_read_ms"] = reading;
            state.counters["road_check_ms"] = checking;
            state.counters["road_process_fill_ms"] = processing;
            state.counters["road_rest_ms"] = total - before - reading - checking - processing;
        }
        peak = std::max(peak, StatusMegabytes("VmHWM"));
    }
    SetDelaysEnabled(true);
    if (!processed) {
        state.SkipWithError("the study did not reach \"Processed.\"");
    } else if (!timedAlone) {
        state.SkipWithError("the study did not read and process on its own");
    }
    state.counters["read_ms"] = readMs;
    state.counters["check_ms"] = checkMs;
    state.counters["process_ms"] = processMs;
    state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_WindowRoad)
    ->Args({200, 2000})
    ->Args({500, 5000})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

/// A file that cannot be a study: one line of 10 MB after "*title" (words, quotes and braces), as the
/// readers' benchmark reads it. The road is File/Open until the check has refused it ("Item variables
/// description missed"), then the Text Data shown and drawn with the caret at the line's end; repaint_ms is
/// one more paint of it (a caret blink, a scroll). read_ms is the reader alone on the same file.
void BM_WindowRoadOfOneLongLine(benchmark::State& state)
{
    const qint64 bytes = state.range(0) * 1024 * 1024;
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("oneline.txt"));
    if (!WriteOneLongLine(fileName, bytes)) {
        state.SkipWithError("cannot write the file");
        return;
    }
    SetDelaysEnabled(false);
    double readMs = 0;
    {
        TSilentSink sink;
        ILogSink* previous = SetLogSink(&sink);
        TPilesortsObject data;
        const auto start = TClock::now();
        // The file is no study: the reading is timed, whatever the load and the check say of it.
        (void)data.LoadFromFile(fileName);
        data.CheckIntegrity().code();
        readMs = MillisecondsSince(start);
        SetLogSink(previous);
    }
    double peak = 0;
    for (auto _ : state) {
        ResetPeakMemory();
        const double before = StatusMegabytes("VmRSS");
        {
            TTimedMain main;
            main.resize(1600, 1000);
            main.show();
            QCoreApplication::processEvents();
            const auto start = TClock::now();
            main.OpenSource(fileName);
            QCoreApplication::processEvents();
            const double open = MillisecondsSince(start);
            const auto shown = TClock::now();
            TfrmDisplayWin* display = main.Manager()->Display();
            display->ShowTab(TTabKind::Source, true);
            TDisplayWinBaseTestAccess::Source(*display)->viewport()->repaint();
            TDisplayWinBaseTestAccess::Source(*display)->moveCursor(
                QTextCursor::End); // the caret to the end of the long line
            TDisplayWinBaseTestAccess::Source(*display)->viewport()->repaint();
            display->repaint();
            QCoreApplication::processEvents();
            const double show = MillisecondsSince(shown);
            const auto again = TClock::now(); // a paint of the shown text, as a caret blink or a scroll
            TDisplayWinBaseTestAccess::Source(*display)->viewport()->repaint();
            state.counters["repaint_ms"] = MillisecondsSince(again);
            state.SetIterationTime((open + show) / 1000.0);
            state.counters["open_ms"] = open;
            state.counters["show_text_ms"] = show;
        }
        peak = std::max(peak, StatusMegabytes("VmHWM") - before);
    }
    SetDelaysEnabled(true);
    state.counters["read_ms"] = readMs;
    state.counters["peak_added_MB"] = peak;
    state.counters["file_MB"] = double(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_WindowRoadOfOneLongLine)->Arg(10)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

/// Typing into the middle of the 10 MB line of the road above, in the real window: first_key_ms is the
/// first key of a second run of typing (it takes the undo snapshot, with the pending text of the first run),
/// first_run_first_key_ms that of the first run (nothing pending yet), the iteration time a key typed after
/// it.
void BM_TypingRunInOneLongLine(benchmark::State& state)
{
    const qint64 bytes = state.range(0) * 1024 * 1024;
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("oneline.txt"));
    if (!WriteOneLongLine(fileName, bytes)) {
        state.SkipWithError("cannot write the file");
        return;
    }
    SetDelaysEnabled(false);
    TTimedMain main;
    main.resize(1600, 1000);
    main.show();
    QCoreApplication::processEvents();
    main.OpenSource(fileName);
    QCoreApplication::processEvents();
    TfrmDisplayWin* display = main.Manager()->Display();
    display->ShowTab(TTabKind::Source, true);
    TSourceEditor* editor = TDisplayWinBaseTestAccess::Source(*display);
    editor->setFocus();
    editor->setTextCursor(editor->CursorAt(int(bytes / 2)));
    editor->viewport()->repaint();
    QCoreApplication::processEvents();
    const auto type = [&]() {
        const auto start = TClock::now();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(editor, &release);
        QCoreApplication::processEvents();
        editor->viewport()->repaint();
        return MillisecondsSince(start);
    };
    state.counters["first_run_first_key_ms"] = type();
    // A second run (as after a click elsewhere or an undo): its snapshot carries the pending 10 MB text.
    Globals().TextEditRecorded = false;
    state.counters["first_key_ms"] = type();
    for (auto _ : state) {
        state.SetIterationTime(type() / 1000.0);
    }
    state.counters["undo_steps"] = main.Manager()->UndoCount();
    SetDelaysEnabled(true);
}
BENCHMARK(BM_TypingRunInOneLongLine)->Arg(10)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

/// A keystroke typed into the middle of a Text Data line of range(0) megabytes (the editor readied as both
/// windows ready theirs), with the paint that shows it: the typing of a user who opened such a file.
void BM_KeystrokeInOneLongLine(benchmark::State& state)
{
    const qsizetype chars = state.range(0) * 1024 * 1024;
    QString text = QStringLiteral("*title ");
    text.reserve(chars + 64);
    while (text.size() < chars) {
        text += QStringLiteral("word, \"quoted\" {brace} ");
    }
    TSourceEditor editor;
    QFont fixedPitch(QStringLiteral("Courier New"));
    fixedPitch.setStyleHint(QFont::Monospace);
    editor.SetTextFont(fixedPitch);
    editor.setLineWrapMode(QPlainTextEdit::NoWrap);
    editor.setUndoRedoEnabled(false);
    editor.resize(1200, 800);
    editor.SetText(text);
    editor.show();
    QCoreApplication::processEvents();
    editor.setTextCursor(editor.CursorAt(int(text.size() / 2)));
    editor.setFocus();
    editor.viewport()->repaint();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        const auto start = TClock::now();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(&editor, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(&editor, &release);
        QCoreApplication::processEvents();
        editor.viewport()->repaint();
        state.SetIterationTime(MillisecondsSince(start) / 1000.0);
    }
    state.counters["line_chars"] = double(editor.Lines().front().size());
}
BENCHMARK(BM_KeystrokeInOneLongLine)->Arg(10)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

/// The editor as both windows ready theirs, shown, holding text.
std::unique_ptr<TSourceEditor> ReadyEditor(const QString& text)
{
    auto editor = std::make_unique<TSourceEditor>();
    QFont fixedPitch(QStringLiteral("Courier New"));
    fixedPitch.setStyleHint(QFont::Monospace);
    editor->SetTextFont(fixedPitch);
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor->setUndoRedoEnabled(false);
    editor->resize(1200, 800);
    editor->SetText(text);
    editor->show();
    editor->setFocus();
    QCoreApplication::processEvents();
    return editor;
}

/// One line of chars characters: words, quotes and braces.
QString OneLongLine(qsizetype chars)
{
    QString line;
    line.reserve(chars + 32);
    while (line.size() < chars) {
        line += QStringLiteral("word, \"quoted\" {brace} ");
    }
    line.truncate(chars);
    return line;
}

/// The editor's starting points for a paste of a long line.
enum class TPasteInto
{
    Empty,       ///< an empty editor: nothing held cut
    BesideACut,  ///< a short line below a line of 5,000 characters, which is held cut
    OverTheSame, ///< Ctrl+A over the same long line, held cut
};

/// Ctrl+V of one line of range(0) characters, with the paint that shows it: range(1) says where it goes
/// (TPasteInto). set_text_ms is SetText of the text the paste leaves, into an editor holding what the pasted
/// one held, timed the same way after each paste; the claim is the ratio of the means, paste within twice
/// SetText.
void BM_PasteOneLongLine(benchmark::State& state)
{
    const QString line = OneLongLine(state.range(0));
    const auto into = TPasteInto(state.range(1));
    const QString before = into == TPasteInto::BesideACut    ? QString(5000, u'a') + QStringLiteral("\nx")
                           : into == TPasteInto::OverTheSame ? line
                                                             : QString();
    double setText = 0;
    double paste = 0;
    qsizetype lineChars = 0;
    int rounds = 0;
    const QString expected = into == TPasteInto::BesideACut ? before + line : line;
    for (auto _ : state) {
        {
            // Both timings below meet a heap that has held such a text once.
            std::unique_ptr<TSourceEditor> warm = ReadyEditor(QString());
            warm->SetText(expected);
            QCoreApplication::processEvents();
        }
        std::unique_ptr<TSourceEditor> editor = ReadyEditor(before);
        if (into == TPasteInto::OverTheSame) {
            editor->selectAll();
        } else {
            editor->moveCursor(QTextCursor::End);
        }
        QGuiApplication::clipboard()->setText(line);
        QCoreApplication::processEvents();
        const auto start = TClock::now();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::sendEvent(editor.get(), &press);
        QCoreApplication::processEvents();
        editor->viewport()->repaint();
        const double pasted = MillisecondsSince(start);
        paste += pasted;
        ++rounds;
        state.SetIterationTime(pasted / 1000.0);
        if (editor->PlainText() != expected) {
            state.SkipWithError("the paste left another text");
        }
        lineChars = editor->Lines().back().size();
        editor.reset();

        std::unique_ptr<TSourceEditor> fresh = ReadyEditor(before);
        const auto set = TClock::now();
        fresh->SetText(expected);
        fresh->moveCursor(QTextCursor::End);
        QCoreApplication::processEvents();
        fresh->viewport()->repaint();
        setText += MillisecondsSince(set);
    }
    state.counters["set_text_ms"] = rounds > 0 ? setText / rounds : 0;
    state.counters["paste_per_set_text"] = setText > 0 ? paste / setText : 0;
    state.counters["line_chars"] = double(lineChars);
}
BENCHMARK(BM_PasteOneLongLine)
    ->ArgsProduct({{100000, 300000, 1000000},
                   {int(TPasteInto::Empty), int(TPasteInto::BesideACut), int(TPasteInto::OverTheSame)}})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

/// A plain editor as the Text Data editor sets its own up (the font without shaping, no wrap, no undo),
/// shown at 1200 x 800.
void ReadyPlainEditor(QPlainTextEdit& editor, const QString& text)
{
    QFont fixedPitch(QStringLiteral("Courier New"));
    fixedPitch.setStyleHint(QFont::Monospace);
    fixedPitch.setStyleStrategy(QFont::PreferNoShaping);
    editor.setFont(fixedPitch);
    editor.setLineWrapMode(QPlainTextEdit::NoWrap);
    editor.setUndoRedoEnabled(false);
    editor.resize(1200, 800);
    editor.setPlainText(text);
    editor.show();
    editor.setFocus();
    QCoreApplication::processEvents();
}

/// One key typed into the middle of an editor, with the paint that shows it, in milliseconds.
double TypeOneKey(QPlainTextEdit& editor)
{
    const auto start = TClock::now();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QCoreApplication::sendEvent(&editor, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QCoreApplication::sendEvent(&editor, &release);
    QCoreApplication::processEvents();
    editor.viewport()->repaint();
    return MillisecondsSince(start);
}

/// A key typed into the middle of a line of range(0) characters in a plain QPlainTextEdit, with the paint
/// that shows it: Qt lays the whole line out again at every key. The cut length (LongLineLength) comes
/// from these figures: the longest line a plain editor answers a key in within 50 ms.
void BM_KeyInAPlainEditorLine(benchmark::State& state)
{
    QPlainTextEdit editor;
    ReadyPlainEditor(editor, OneLongLine(state.range(0)));
    QTextCursor middle(editor.document());
    middle.setPosition(int(state.range(0) / 2));
    editor.setTextCursor(middle);
    editor.viewport()->repaint();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.SetIterationTime(TypeOneKey(editor) / 1000.0);
    }
}
BENCHMARK(BM_KeyInAPlainEditorLine)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(150000)
    ->Arg(200000)
    ->Arg(250000)
    ->Arg(300000)
    ->Arg(400000)
    ->Arg(500000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

/// A key typed into the middle of a line of the Text Data editor just under the cut length (range(0) = -10:
/// held whole, so laid out whole at every key, and still under it after the five keys) and just over it
/// (held cut), with the paint that shows it: target 50 ms.
void BM_KeyInALineAtTheCutLength(benchmark::State& state)
{
    const int length = LongLineLength + int(state.range(0));
    std::unique_ptr<TSourceEditor> editor = ReadyEditor(OneLongLine(length));
    editor->setTextCursor(editor->CursorAt(length / 2));
    editor->viewport()->repaint();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.SetIterationTime(TypeOneKey(*editor) / 1000.0);
    }
    state.counters["line_chars"] = double(length);
    state.counters["pieces"] = double(editor->blockCount());
}
BENCHMARK(BM_KeyInALineAtTheCutLength)
    ->Arg(-10)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

/// A line that is one run of range(0) code units of regional indicators (flags) set into the Text Data
/// editor (SetText) and pasted into it (Ctrl+V into an empty editor), beside setPlainText of the same line
/// into a plain editor (plain_ms): target within 2x of the plain editor at any length.
void BM_OneRunOfFlags(benchmark::State& state)
{
    QString line;
    line.reserve(state.range(0));
    while (line.size() < state.range(0)) {
        line += QStringLiteral("\U0001F1EB\U0001F1F7");
    }
    double setText = 0;
    double paste = 0;
    double plain = 0;
    int rounds = 0;
    for (auto _ : state) {
        std::unique_ptr<TSourceEditor> set = ReadyEditor(QString());
        auto start = TClock::now();
        set->SetText(line);
        QCoreApplication::processEvents();
        set->viewport()->repaint();
        setText += MillisecondsSince(start);
        state.SetIterationTime(MillisecondsSince(start) / 1000.0);
        set.reset();

        std::unique_ptr<TSourceEditor> pasted = ReadyEditor(QString());
        QGuiApplication::clipboard()->setText(line);
        QCoreApplication::processEvents();
        start = TClock::now();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::sendEvent(pasted.get(), &press);
        QCoreApplication::processEvents();
        pasted->viewport()->repaint();
        paste += MillisecondsSince(start);
        if (pasted->PlainText() != line) {
            state.SkipWithError("the paste left another text");
        }
        pasted.reset();

        QPlainTextEdit editor;
        ReadyPlainEditor(editor, QString());
        start = TClock::now();
        editor.setPlainText(line);
        QCoreApplication::processEvents();
        editor.viewport()->repaint();
        plain += MillisecondsSince(start);
        ++rounds;
    }
    state.counters["set_text_ms"] = setText / rounds;
    state.counters["paste_ms"] = paste / rounds;
    state.counters["plain_ms"] = plain / rounds;
    state.counters["set_text_per_plain"] = plain > 0 ? setText / plain : 0;
    state.counters["paste_per_plain"] = plain > 0 ? paste / plain : 0;
}
BENCHMARK(BM_OneRunOfFlags)
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(2000000)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

} // namespace

/// --olm_write_study=ITEMSxRESPONDENTS:FILE writes that generated study (the road's file) and exits: the
/// program's own road under a real display is timed from outside by bench/window_road.sh.
int main(int argc, char** argv)
{
    const char* prefix = "--olm_write_study=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0) {
            TStudyShape shape;
            char fileName[4096] = {};
            if (std::sscanf(argv[i] + std::strlen(prefix), "%dx%d:%4095s", &shape.Items, &shape.Respondents,
                            fileName) != 3) {
                std::fprintf(stderr, "usage: %sITEMSxRESPONDENTS:FILE\n", prefix);
                return 2;
            }
            QFile file(QString::fromLocal8Bit(fileName));
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(GenerateStudy(shape).ToDataLanguage().join(QStringLiteral("\r\n")).toUtf8()) < 0) {
                std::fprintf(stderr, "cannot write %s\n", fileName);
                return 1;
            }
            return 0;
        }
    }
    return RunWindowBenchmarks(argc, argv);
}
