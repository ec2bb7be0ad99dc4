// Form1: its layout at 96 dpi, keyboard and mouse handling, and how presses
// reach the click handlers.

#include "DescribedBoxFlags.h"
#include "Form1.h"
#include "LibraryUnavailable.h"
#include "RecordingMessageBoxes.h"

#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>

using kestrune::ClickDispatch;
using kestrune::ClickHandlers;
using kestrune::Form1;
using kestrune::testing::RecordingMessageBoxes;

namespace {

// Handlers that count presses; the Bytes one then does what a test asks.
struct CountingHandlers : ClickHandlers {
    int bytesPresses = 0;
    int hexPresses = 0;
    // An empty lambda, not an empty std::function: calling the latter throws
    // std::bad_function_call, which the dispatch would treat as an unexpected error, so a test
    // that sets no action would see a box and an ending.
    std::function<void()> bytesAction = [] {};

    void cmdDoBytesTest_Click() override {
        // Counted before the action runs, so that a press whose action throws is still counted.
        ++bytesPresses;
        bytesAction();
    }
    void cmdDoHexTest_Click() override { ++hexPresses; }
};

// A shown Form1 whose handlers count presses, with recorded boxes and ends.
struct Fixture {
    CountingHandlers handlers;
    RecordingMessageBoxes boxes;
    std::vector<int> terminations;
    // The order of these members matters: dispatch is built from handlers and boxes, and form from
    // dispatch, so each must be declared after what it uses; destruction then takes the form away
    // first. The lambda holds this, so a Fixture must stay where it was built. It only records the
    // status, which lets the test process outlive an ending.
    ClickDispatch dispatch{handlers, boxes, [this](int status) { terminations.push_back(status); }};
    Form1 form{dispatch};

    Fixture() {
        form.show();
        // Key presses and QApplication::focusWidget() depend on the window being active, so no
        // test may start before that.
        QVERIFY(QTest::qWaitForWindowActive(&form));
    }
    // Looks the button up by its object name and gives null when there is none; the callers below
    // use the result unchecked.
    QPushButton* button(const char* name) { return form.findChild<QPushButton*>(QLatin1String(name)); }
    QPushButton* bytes() { return button("cmdDoBytesTest"); }
    QPushButton* hex() { return button("cmdDoHexTest"); }
    // Keys go through the window system's path, to whatever has the focus.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The native window behind windowHandle() exists only once the form has been shown, which
        // the constructor sees to.
        QTest::keyClick(form.windowHandle(), key, modifiers);
    }
};

} // namespace

// Every test, and every row of a table, builds a Fixture of its own, so the counts start at 0 and
// the focus at its initial place.
class tst_Form1 : public QObject {
    Q_OBJECT

private slots:
    void window();
    void buttons_data();
    void buttons();
    void initialFocusAndTabOrder_data();
    void initialFocusAndTabOrder();
    void keys_data();
    void keys();
    void mouseClicksPressTheirButton();
    void resizingKeepsTheButtons_data();
    void resizingKeepsTheButtons();
    void libraryUnavailableKeepsTheWindow();
    void unexpectedErrorEndsTheProgram();
};

void tst_Form1::window() {
    Fixture f;
    QCOMPARE(f.form.windowTitle(), QStringLiteral("Form1"));
    QCOMPARE(f.form.objectName(), QStringLiteral("Form1"));
    QVERIFY(f.form.isWindow());
    QCOMPARE(f.form.size(), QSize(312, 213)); // the client area at 96 dpi
    // Without a layout nothing moves or stretches the buttons when the window changes size;
    // resizingKeepsTheButtons() checks the effect.
    QVERIFY(f.form.layout() == nullptr);
    // The search is recursive, so this also rules out widgets nested inside the two buttons.
    QCOMPARE(f.form.findChildren<QWidget*>().size(), 2);
    // Resizable: no fixed size.
    QVERIFY(f.form.minimumSize() != f.form.maximumSize());
    QVERIFY(!(f.form.windowFlags() & Qt::MSWindowsFixedSizeDialogHint));
}

void tst_Form1::buttons_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("geometry");

    // The pixels at 96 dpi of the places that Form1 is described with.
    QTest::newRow("bytes") << "cmdDoBytesTest" << QStringLiteral("Do \u0060Bytes' Test") << QRect(88, 52, 141, 41);
    // The first button ends at y = 52 + 41 = 93, which leaves a gap of 15 pixels above this one;
    // both end at x = 88 + 141 = 229, inside the client width of 312.
    QTest::newRow("hex") << "cmdDoHexTest" << QStringLiteral("Do \u0060Hex' Test") << QRect(88, 108, 141, 41);
}

void tst_Form1::buttons() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, geometry);

    Fixture f;
    auto* button = f.form.findChild<QPushButton*>(name);
    QVERIFY(button != nullptr);
    QCOMPARE(button->text(), caption);
    // Qt turns an ampersand in a caption into an Alt shortcut; the Alt rows of keys_data() expect
    // that there is none.
    QVERIFY(!button->text().contains(u'&'));
    QCOMPARE(button->geometry(), geometry);
    QVERIFY(button->isVisible());
    QVERIFY(button->isEnabled());
    QVERIFY(button->focusPolicy() & Qt::TabFocus);
}

void tst_Form1::initialFocusAndTabOrder_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("focused");

    // No key at all: this row checks where the focus is when the window opens.
    QTest::newRow("at start") << QList<int>{} << "cmdDoBytesTest";
    QTest::newRow("tab") << QList<int>{Qt::Key_Tab} << "cmdDoHexTest";
    QTest::newRow("tab tab") << QList<int>{Qt::Key_Tab, Qt::Key_Tab} << "cmdDoBytesTest";
    // With two buttons, going back from the first wraps round to the second, the same place that
    // Tab leads to.
    QTest::newRow("backtab") << QList<int>{Qt::Key_Backtab} << "cmdDoHexTest";
    QTest::newRow("tab backtab") << QList<int>{Qt::Key_Tab, Qt::Key_Backtab} << "cmdDoBytesTest";
    // The arrows go round the two buttons, as they do on Windows.
    QTest::newRow("down") << QList<int>{Qt::Key_Down} << "cmdDoHexTest";
    QTest::newRow("right") << QList<int>{Qt::Key_Right} << "cmdDoHexTest";
    QTest::newRow("up") << QList<int>{Qt::Key_Up} << "cmdDoHexTest";
    QTest::newRow("left") << QList<int>{Qt::Key_Left} << "cmdDoHexTest";
    QTest::newRow("down down") << QList<int>{Qt::Key_Down, Qt::Key_Down} << "cmdDoBytesTest";
    QTest::newRow("down up") << QList<int>{Qt::Key_Down, Qt::Key_Up} << "cmdDoBytesTest";
}

void tst_Form1::initialFocusAndTabOrder() {
    QFETCH(QList<int>, keys);
    QFETCH(QString, focused);

    Fixture f;
    for (int key : keys) f.key(static_cast<Qt::Key>(key));
    QVERIFY(QApplication::focusWidget() != nullptr);
    QCOMPARE(QApplication::focusWidget()->objectName(), focused);
    // Only the focused button acts as the default one.
    QPushButton* other = focused == QLatin1String("cmdDoBytesTest") ? f.hex() : f.bytes();
    QVERIFY(!other->isDefault());
    // Neither count can be negative, so a sum of 0 means that moving the focus pressed neither
    // button.
    QCOMPARE(f.handlers.bytesPresses + f.handlers.hexPresses, 0);
}

void tst_Form1::keys_data() {
    QTest::addColumn<bool>("onHex"); // focus moved to cmdDoHexTest first
    QTest::addColumn<int>("key");
    // Held as int, as the key is, because QFETCH must name the exact type of the column; keys()
    // casts both back.
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("bytesPresses");
    QTest::addColumn<int>("hexPresses");

    const int none = Qt::NoModifier;
    QTest::newRow("space") << false << int(Qt::Key_Space) << none << 1 << 0;
    QTest::newRow("return") << false << int(Qt::Key_Return) << none << 1 << 0;
    QTest::newRow("keypad enter") << false << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1 << 0;
    QTest::newRow("space on hex") << true << int(Qt::Key_Space) << none << 0 << 1;
    QTest::newRow("return on hex") << true << int(Qt::Key_Return) << none << 0 << 1;
    // Escape would close a QDialog; here it must press nothing, and keys() also checks that the
    // window stays visible.
    QTest::newRow("escape") << false << int(Qt::Key_Escape) << none << 0 << 0;
    QTest::newRow("escape on hex") << true << int(Qt::Key_Escape) << none << 0 << 0;
    QTest::newRow("B") << false << int(Qt::Key_B) << none << 0 << 0;
    // The letters tried here and below are initials of words in the captions: H belongs to the
    // button without the focus, and T to both captions.
    QTest::newRow("H on bytes") << false << int(Qt::Key_H) << none << 0 << 0;
    QTest::newRow("D") << false << int(Qt::Key_D) << none << 0 << 0;
    QTest::newRow("Alt+B") << false << int(Qt::Key_B) << int(Qt::AltModifier) << 0 << 0;
    QTest::newRow("Alt+H") << false << int(Qt::Key_H) << int(Qt::AltModifier) << 0 << 0;
    QTest::newRow("Alt+H on hex") << true << int(Qt::Key_H) << int(Qt::AltModifier) << 0 << 0;
    QTest::newRow("Alt+T") << false << int(Qt::Key_T) << int(Qt::AltModifier) << 0 << 0;
}

void tst_Form1::keys() {
    QFETCH(bool, onHex);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, bytesPresses);
    QFETCH(int, hexPresses);

    Fixture f;
    if (onHex) f.key(Qt::Key_Tab);
    // Read after the optional Tab, so the comparison below concerns the tested key alone.
    QWidget* focusBefore = QApplication::focusWidget();
    f.key(static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(f.handlers.bytesPresses, bytesPresses);
    QCOMPARE(f.handlers.hexPresses, hexPresses);
    QCOMPARE(QApplication::focusWidget(), focusBefore);
    QVERIFY(f.form.isVisible());
    QVERIFY(f.boxes.boxes().empty());
}

void tst_Form1::mouseClicksPressTheirButton() {
    Fixture f;
    QTest::mouseClick(f.hex(), Qt::LeftButton);
    QCOMPARE(f.handlers.hexPresses, 1);
    QCOMPARE(f.handlers.bytesPresses, 0);
    QTest::mouseClick(f.bytes(), Qt::LeftButton);
    QTest::mouseClick(f.bytes(), Qt::LeftButton);
    QCOMPARE(f.handlers.bytesPresses, 2);
    QCOMPARE(f.handlers.hexPresses, 1);
    // The right button is no click.
    QTest::mouseClick(f.bytes(), Qt::RightButton);
    QCOMPARE(f.handlers.bytesPresses, 2);
}

void tst_Form1::resizingKeepsTheButtons_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("larger") << QSize(800, 600);
    // Only 12 by 8 pixels of the Bytes button, which starts at (88, 52), still fit in this window,
    // and the Hex button at y = 108 lies wholly outside; neither may be moved or shrunk.
    QTest::newRow("smaller than the buttons") << QSize(100, 60);
}

void tst_Form1::resizingKeepsTheButtons() {
    QFETCH(QSize, size);
    Fixture f;
    f.form.resize(size);
    // The window system may apply the new size later, so this retries until it matches or times
    // out.
    QTRY_COMPARE(f.form.size(), size);
    QCOMPARE(f.bytes()->geometry(), QRect(88, 52, 141, 41));
    QCOMPARE(f.hex()->geometry(), QRect(88, 108, 141, 41));
}

void tst_Form1::libraryUnavailableKeepsTheWindow() {
    Fixture f;
    f.handlers.bytesAction = [] {
        throw kestrune::LibraryUnavailable("libtqVelmora.so: cannot open shared object file");
    };
    // The Bytes button has the focus at the start, so Space presses it without a Tab first.
    f.key(Qt::Key_Space);
    QCOMPARE(f.handlers.bytesPresses, 1);
    QCOMPARE(f.boxes.boxes().size(), 1u);
    QCOMPARE(f.boxes.boxes()[0].text, kestrune::Text(u"libtqVelmora.so: cannot open shared object file"));
    QVERIFY(!f.boxes.boxes()[0].title.has_value());
    QCOMPARE(f.boxes.boxes()[0].flags, kestrune::testing::kBoxIconError);
    QVERIFY(f.terminations.empty());
    QVERIFY(f.form.isVisible());
    // Still usable: the other button works, and this one tries again.
    QTest::mouseClick(f.hex(), Qt::LeftButton);
    QCOMPARE(f.handlers.hexPresses, 1);
    QTest::mouseClick(f.bytes(), Qt::LeftButton);
    QCOMPARE(f.handlers.bytesPresses, 2);
    // The action still throws, so the second press brings a second box: the first failure is not
    // remembered.
    QCOMPARE(f.boxes.boxes().size(), 2u);
}

void tst_Form1::unexpectedErrorEndsTheProgram() {
    Fixture f;
    // The box must show the general sentence below and not this message.
    f.handlers.bytesAction = [] { throw std::runtime_error("disk on fire"); };
    QTest::mouseClick(f.bytes(), Qt::LeftButton);
    QCOMPARE(f.boxes.boxes().size(), 1u);
    QCOMPARE(f.boxes.boxes()[0].text, kestrune::Text(u"An unexpected error ended Kestrune."));
    QCOMPARE(f.terminations, std::vector<int>{kestrune::kUnexpectedErrorStatus});
}

// Widgets need a QApplication before the first of them is built; this main creates it, then runs
// the private slots.
QTEST_MAIN(tst_Form1)
#include "tst_Form1.moc"
