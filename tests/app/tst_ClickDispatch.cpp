// The click dispatch: what reaches the user, and whether the program goes on,
// for each way a click handler can end.

#include "ClickDispatch.h"
#include "DescribedBoxFlags.h"
#include "ImpossibleLibraryResult.h"
#include "LibraryUnavailable.h"
#include "MemoryReserve.h"
#include "RecordingMessageBoxes.h"

#include <QTest>

#include <functional>
#include <new>
#include <stdexcept>
#include <utility>

using kestrune::ClickDispatch;
using kestrune::Form1Button;
using kestrune::Text;
using kestrune::testing::kBoxIconError;
using kestrune::testing::kBoxOk;
using kestrune::testing::RecordingMessageBoxes;

Q_DECLARE_METATYPE(std::function<void()>)

namespace {

// Handlers whose Bytes press runs what a test gives; the Hex one counts.
struct ScriptedHandlers : kestrune::ClickHandlers {
    std::function<void()> bytes;
    int hexPresses = 0;
    void cmdDoBytesTest_Click() override { bytes(); }
    void cmdDoHexTest_Click() override { ++hexPresses; }
};

// Presses the Bytes button once, running handler.
void PressBytes(ClickDispatch& dispatch, ScriptedHandlers& handlers, std::function<void()> handler) {
    handlers.bytes = std::move(handler);
    dispatch.press(Form1Button::cmdDoBytesTest);
}

struct Terminations {
    std::vector<int> statuses; // through the event loop, after a box
    std::vector<int> atOnce;   // at once, when no box could be shown
    kestrune::Terminate seam() {
        return [this](int status) { statuses.push_back(status); };
    }
    kestrune::Terminate atOnceSeam() {
        return [this](int status) { atOnce.push_back(status); };
    }
};

// A last report that records what it is given, or fails.
class RecordingLastReport : public kestrune::LastReport {
public:
    void report(const Text& text) override {
        texts.push_back(text);
        if (fails) throw std::bad_alloc();
    }
    std::vector<Text> texts;
    bool fails = false;
};

// A box layer that fails while it shows a box.
class ThrowingBoxes : public kestrune::MessageBoxes {
public:
    void show(const Text&, const std::optional<Text>&, std::int32_t) override {
        ++calls;
        throw std::runtime_error("no display");
    }
    int calls = 0;
};

// Boxes that refuse, as QtMessageBoxes does, once memory has run short.
class BoxesThatRefuseWhenShort : public RecordingMessageBoxes {
public:
    void show(const Text& text, const std::optional<Text>& title, std::int32_t flags) override {
        if (kestrune::memory::RanShort()) throw std::bad_alloc();
        RecordingMessageBoxes::show(text, title, flags);
    }
};

} // namespace

class tst_ClickDispatch : public QObject {
    Q_OBJECT

private slots:
    void handlerEnds_data();
    void handlerEnds();
    void eachButtonRunsItsOwnHandler();
    void libraryUnavailableLeavesTheProgramRunning();
    void failingBoxStillEndsTheProgram();
    void failingBoxInsideTheHandlerIsNotAskedAgain();
    void theLastReportGoesToItsOwnBox();
    void aFailingLastReportEndsTheProgramAtOnce();
    // Last: it leaves memory marked as run short for the rest of the process.
    void memoryRunningShortDuringAPressIsReported();
};

void tst_ClickDispatch::handlerEnds_data() {
    QTest::addColumn<std::function<void()>>("handler");
    QTest::addColumn<bool>("boxShown");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("terminates");

    QTest::newRow("returns") << std::function<void()>([] {}) << false << QString() << false;
    QTest::newRow("library unavailable") << std::function<void()>([] {
        throw kestrune::LibraryUnavailable("libtqVelmora.so: cannot open shared object file");
    }) << true << QStringLiteral("libtqVelmora.so: cannot open shared object file")
                                         << false;
    QTest::newRow("library unavailable, UTF-8 reason")
        << std::function<void()>([] { throw kestrune::LibraryUnavailable("Bibliothek \xc3\xbc fehlt"); }) << true
        << QStringLiteral("Bibliothek \u00fc fehlt") << false;
    // No box names a C++ type or repeats a message of the C++ library.
    QTest::newRow("runtime error") << std::function<void()>([] { throw std::runtime_error("disk on fire"); }) << true
                                   << QStringLiteral("An unexpected error ended Kestrune.") << true;
    QTest::newRow("out of memory") << std::function<void()>([] { throw std::bad_alloc(); }) << true
                                   << QStringLiteral("Kestrune ran out of memory.") << true;
    QTest::newRow("array too large") << std::function<void()>([] { throw std::bad_array_new_length(); }) << true
                                     << QStringLiteral("Kestrune ran out of memory.") << true;
    QTest::newRow("out of range") << std::function<void()>([] { Text().at(0); }) << true
                                  << QStringLiteral("An unexpected error ended Kestrune.") << true;
    QTest::newRow("impossible library result")
        << std::function<void()>([] { throw kestrune::ImpossibleLibraryResult("PAD_BytesBlock", 17, 16, "bytes"); })
        << true
        << QStringLiteral("The library tqVelmora gave an impossible result: PAD_BytesBlock reported 17 bytes "
                          "written into room for 16.")
        << true;
    QTest::newRow("not a std::exception") << std::function<void()>([] { throw 42; }) << true
                                          << QStringLiteral("An unexpected error ended Kestrune.") << true;
    QTest::newRow("no handler") << std::function<void()>() << true
                                << QStringLiteral("An unexpected error ended Kestrune.") << true;
}

void tst_ClickDispatch::handlerEnds() {
    QFETCH(std::function<void()>, handler);
    QFETCH(bool, boxShown);
    QFETCH(QString, text);
    QFETCH(bool, terminates);

    ScriptedHandlers handlers;
    RecordingMessageBoxes boxes;
    Terminations terminations;
    ClickDispatch dispatch(handlers, boxes, terminations.seam());
    PressBytes(dispatch, handlers, handler);

    QCOMPARE(handlers.hexPresses, 0);
    QCOMPARE(boxes.boxes().size(), boxShown ? 1u : 0u);
    if (boxShown) {
        QCOMPARE(QString::fromStdU16String(boxes.boxes()[0].text), text);
        QVERIFY(!boxes.boxes()[0].title.has_value()); // bears the application title
        QCOMPARE(boxes.boxes()[0].flags, kBoxIconError);
    }
    QCOMPARE(terminations.statuses,
             terminates ? std::vector<int>{kestrune::kUnexpectedErrorStatus} : std::vector<int>{});
    QVERIFY(kestrune::kUnexpectedErrorStatus != 0);
}

void tst_ClickDispatch::eachButtonRunsItsOwnHandler() {
    ScriptedHandlers handlers;
    int bytesPresses = 0;
    handlers.bytes = [&bytesPresses] { ++bytesPresses; };
    RecordingMessageBoxes boxes;
    Terminations terminations;
    ClickDispatch dispatch(handlers, boxes, terminations.seam());
    dispatch.press(Form1Button::cmdDoHexTest);
    QCOMPARE(std::make_pair(bytesPresses, handlers.hexPresses), std::make_pair(0, 1));
    dispatch.press(Form1Button::cmdDoBytesTest);
    dispatch.press(Form1Button::cmdDoBytesTest);
    QCOMPARE(std::make_pair(bytesPresses, handlers.hexPresses), std::make_pair(2, 1));
    QVERIFY(boxes.boxes().empty());
    QVERIFY(terminations.statuses.empty());
}

void tst_ClickDispatch::libraryUnavailableLeavesTheProgramRunning() {
    RecordingMessageBoxes boxes;
    Terminations terminations;
    ScriptedHandlers handlers;
    ClickDispatch dispatch(handlers, boxes, terminations.seam());
    int calls = 0;
    auto handler = [&calls] {
        ++calls;
        throw kestrune::LibraryUnavailable("libtqVelmora.so: not found");
    };
    PressBytes(dispatch, handlers, handler);
    PressBytes(dispatch, handlers, handler); // tried again, reported again
    QCOMPARE(calls, 2);
    QCOMPARE(boxes.boxes().size(), 2u);
    QVERIFY(terminations.statuses.empty());
}

void tst_ClickDispatch::failingBoxStillEndsTheProgram() {
    ThrowingBoxes boxes;
    Terminations terminations;
    ScriptedHandlers handlers;
    ClickDispatch dispatch(handlers, boxes, terminations.seam(), terminations.atOnceSeam());
    PressBytes(dispatch, handlers, [] { throw kestrune::LibraryUnavailable("libtqVelmora.so: not found"); });
    // The box for the library fails; that failure is unexpected. The boxes
    // are not asked again (their toolkit has just failed): the report goes
    // to stderr alone and the program ends at once, without returning into
    // the toolkit.
    QCOMPARE(boxes.calls, 1);
    QVERIFY(terminations.statuses.empty());
    QCOMPARE(terminations.atOnce, std::vector<int>{kestrune::kUnexpectedErrorStatus});
}

void tst_ClickDispatch::failingBoxInsideTheHandlerIsNotAskedAgain() {
    // A round trip whose box fails: the boxes refuse the report too, as
    // QtMessageBoxes does once Qt has failed inside it.
    ThrowingBoxes boxes;
    Terminations terminations;
    ScriptedHandlers handlers;
    ClickDispatch dispatch(handlers, boxes, terminations.seam(), terminations.atOnceSeam());
    PressBytes(dispatch, handlers, [&boxes] { boxes.show(u"Ciphertext = 00", u"Encryption Output", kBoxOk); });
    QCOMPARE(boxes.calls, 2);
    QVERIFY(terminations.statuses.empty());
    QCOMPARE(terminations.atOnce, std::vector<int>{kestrune::kUnexpectedErrorStatus});
}

void tst_ClickDispatch::theLastReportGoesToItsOwnBox() {
    RecordingMessageBoxes boxes;
    RecordingLastReport lastReport;
    Terminations terminations;
    ScriptedHandlers handlers;
    ClickDispatch dispatch(handlers, boxes, lastReport, terminations.seam(), terminations.atOnceSeam());
    // LibraryUnavailable is no last report: the ordinary boxes show it.
    PressBytes(dispatch, handlers, [] { throw kestrune::LibraryUnavailable("libtqVelmora.so: not found"); });
    QCOMPARE(boxes.boxes().size(), 1u);
    QVERIFY(lastReport.texts.empty());

    PressBytes(dispatch, handlers, [] { throw std::bad_alloc(); });
    QCOMPARE(boxes.boxes().size(), 1u);
    QCOMPARE(lastReport.texts, std::vector<Text>{u"Kestrune ran out of memory."});
    QCOMPARE(terminations.statuses, std::vector<int>{kestrune::kUnexpectedErrorStatus});
    QVERIFY(terminations.atOnce.empty());
}

void tst_ClickDispatch::aFailingLastReportEndsTheProgramAtOnce() {
    RecordingMessageBoxes boxes;
    RecordingLastReport lastReport;
    lastReport.fails = true;
    Terminations terminations;
    ScriptedHandlers handlers;
    ClickDispatch dispatch(handlers, boxes, lastReport, terminations.seam(), terminations.atOnceSeam());
    PressBytes(dispatch, handlers, [] { throw std::runtime_error("disk on fire"); });
    QCOMPARE(lastReport.texts.size(), 1u); // tried once, never again
    QVERIFY(boxes.boxes().empty());
    QVERIFY(terminations.statuses.empty());
    QCOMPARE(terminations.atOnce, std::vector<int>{kestrune::kUnexpectedErrorStatus});
}

void tst_ClickDispatch::memoryRunningShortDuringAPressIsReported() {
    kestrune::memory::SetReserveAside(1 << 16);
    BoxesThatRefuseWhenShort boxes;
    RecordingLastReport lastReport;
    Terminations terminations;
    ScriptedHandlers handlers;
    ClickDispatch dispatch(handlers, boxes, lastReport, terminations.seam(), terminations.atOnceSeam());
    // The handler gets by on the reserve: the press ends with the report all
    // the same, in the box made for it.
    PressBytes(dispatch, handlers, [] { QVERIFY(kestrune::memory::GiveBackReserve()); });
    QCOMPARE(lastReport.texts, std::vector<Text>{u"Kestrune ran out of memory."});
    QCOMPARE(terminations.statuses, std::vector<int>{kestrune::kUnexpectedErrorStatus});

    // A library that cannot be loaded meanwhile: the shortage is reported, in
    // the box made for it; the boxes' refusal is no failure of the toolkit.
    PressBytes(dispatch, handlers,
               [] { throw kestrune::LibraryUnavailable("libtqVelmora.so: failed to map segment"); });
    QVERIFY(boxes.boxes().empty());
    QCOMPARE(lastReport.texts.size(), 2u);
    QCOMPARE(terminations.statuses.size(), 2u);
    QVERIFY(terminations.atOnce.empty());
}

QTEST_GUILESS_MAIN(tst_ClickDispatch)
#include "tst_ClickDispatch.moc"
