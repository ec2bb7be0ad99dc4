// The Qt message boxes: how text, title and flags become a QMessageBox, and
// that the text is plain, selectable and copied by Ctrl+C.

#include "DescribedBoxFlags.h"
#include "MemoryReserve.h"
#include "QtMessageBoxes.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <new>
#include <optional>

using kestrune::QtMessageBoxes;
using kestrune::Text;

namespace {

// What a shown box looked like, read while it was open.
struct SeenBox {
    // Stays false when no visible box was read. The other fields then hold only their defaults, so
    // a test must check this one first.
    bool found = false;
    QString windowTitle;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat textFormat = Qt::AutoText;
    Qt::TextInteractionFlags interaction;
    QMessageBox::StandardButtons buttons;
    int buttonCount = 0;
    Qt::WindowModality modality = Qt::NonModal;
    Qt::WindowFlags windowFlags;
    int width = 0;
    // Read from the box's inner label, not from the box itself. Without a child of the expected
    // name the format stays AutoText, so a PlainText comparison fails instead of passing by
    // accident.
    QString labelText;
    Qt::TextFormat labelFormat = Qt::AutoText;
    QString clipboard;
};

// Shows one box through show(boxes); while it is open, reads it, presses
// Ctrl+C and then Return on its focused widget, which must dismiss it.
SeenBox ShowAndInspect(const std::function<void(QtMessageBoxes&)>& show) {
    SeenBox seen;
    // A known marker, so that a Ctrl+C that copies nothing is seen as a mismatch and not hidden by
    // text left from an earlier box.
    QGuiApplication::clipboard()->setText(QStringLiteral("(clipboard before)"));
    QTimer poll;
    // The box has to be read while show(boxes) is still running, so the reading happens in a timer
    // callback served by the box's own event loop. The captured references stay valid because poll
    // and seen outlive that call.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Too early: the next tick, 10 ms later, tries again.
        if (box == nullptr || !box->isVisible()) return;
        // Stopped before any key is sent, so that a box is read once and no later tick overwrites
        // what was seen.
        poll.stop();
        seen.found = true;
        seen.windowTitle = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.textFormat = box->textFormat();
        seen.interaction = box->textInteractionFlags();
        seen.buttons = box->standardButtons();
        seen.buttonCount = int(box->buttons().size());
        seen.modality = box->windowModality();
        seen.windowFlags = box->windowFlags();
        seen.width = box->width();
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            seen.labelText = label->text();
            seen.labelFormat = label->textFormat();
        }
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : box;
        QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier);
        seen.clipboard = QGuiApplication::clipboard()->text();
        // The focus is looked up again, since handling Ctrl+C may have changed it.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, Qt::Key_Return);
    });
    // If the box could not be dismissed by its keys, close it so the test ends.
    QTimer::singleShot(10000, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    // Must start before show(boxes), which does not return until the box is gone.
    poll.start(10);
    // The name given here is the window title that the tests expect for a box without a title of
    // its own.
    QtMessageBoxes boxes("Kestrune");
    show(boxes);
    return seen;
}

SeenBox ShowAndInspect(const Text& text, const std::optional<Text>& title, std::int32_t flags) {
    return ShowAndInspect([&](QtMessageBoxes& boxes) { boxes.show(text, title, flags); });
}

} // namespace

class tst_QtMessageBoxes : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order declared, and calls each _data slot first to
    // build the rows for its test.
    void iconFor_data();
    void iconFor();
    void show_data();
    void show();
    void lastReport();
    // Last: it leaves memory marked as run short for the rest of the process.
    void onceMemoryRanShortOnlyTheLastReportIsShown();
};

void tst_QtMessageBoxes::iconFor_data() {
    QTest::addColumn<int>("flags");
    QTest::addColumn<QMessageBox::Icon>("icon");

    QTest::newRow("kBoxOk") << 0 << QMessageBox::NoIcon;
    QTest::newRow("kBoxIconError") << 16 << QMessageBox::Critical;
    // 16 | 32 | 1 is 49: bit 16 is set, so the icon is Critical whatever the other bits say.
    QTest::newRow("error bit with others") << (16 | 32 | 1) << QMessageBox::Critical;
    // 32 | 64 | 1 is 97, in which bit 16 is clear, so no other bit may bring an icon.
    QTest::newRow("other bits only") << (32 | 64 | 1) << QMessageBox::NoIcon;
    QTest::newRow("all bits") << -1 << QMessageBox::Critical;
}

void tst_QtMessageBoxes::iconFor() {
    QFETCH(int, flags);
    QFETCH(QMessageBox::Icon, icon);
    QCOMPARE(QtMessageBoxes::iconFor(flags), icon);
}

void tst_QtMessageBoxes::show_data() {
    QTest::addColumn<QString>("text");
    // Tells a missing title from an empty one: false passes nullopt and expects the default title,
    // while true with an empty string expects an empty window title.
    QTest::addColumn<bool>("titled");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("windowTitle");
    QTest::addColumn<QMessageBox::Icon>("icon");

    QTest::newRow("titled, kBoxOk") << "Ciphertext = 0A1B" << true << "Encryption Output" << 0 << "Encryption Output"
                                    << QMessageBox::NoIcon;
    QTest::newRow("untitled error") << "libtqVelmora.so: not found" << false << QString() << 16 << "Kestrune"
                                    << QMessageBox::Critical;
    // Under Qt::AutoText this string would be taken for rich text and shown as a bold x.
    QTest::newRow("markup stays text") << "<b>x</b>" << false << QString() << 0 << "Kestrune" << QMessageBox::NoIcon;
    QTest::newRow("brackets and newline") << "[Hello world!]\n<i>&amp;</i>" << true << "Decryption <Output>" << 16
                                          << "Decryption <Output>" << QMessageBox::Critical;
    QTest::newRow("empty title given") << "x" << true << QString() << 0 << QString() << QMessageBox::NoIcon;
    // The clipboard must end up empty here, so Ctrl+C has to replace the marker text even when
    // there is nothing to show.
    QTest::newRow("empty text") << QString() << false << QString() << 0 << "Kestrune" << QMessageBox::NoIcon;
    // The text alone would make a narrow box, so this row passes the width check only if the title
    // is counted too.
    QTest::newRow("title far wider than the text")
        << "x" << true << "Decryption Output, a title far wider than its text" << 0
        << "Decryption Output, a title far wider than its text" << QMessageBox::NoIcon;
}

void tst_QtMessageBoxes::show() {
    QFETCH(QString, text);
    QFETCH(bool, titled);
    QFETCH(QString, title);
    QFETCH(int, flags);
    QFETCH(QString, windowTitle);
    QFETCH(QMessageBox::Icon, icon);

    const SeenBox seen = ShowAndInspect(text.toStdU16String(),
                                        titled ? std::optional<Text>(title.toStdU16String()) : std::nullopt, flags);
    // Returns from the test on failure, so the comparisons below never run on default values.
    QVERIFY(seen.found);
    QCOMPARE(seen.windowTitle, windowTitle);
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.icon, icon);
    QCOMPARE(seen.textFormat, Qt::PlainText);
    // The label draws the text, so its format is checked apart from the one the box reports.
    QCOMPARE(seen.labelFormat, Qt::PlainText);
    QCOMPARE(seen.labelText, text);
    QCOMPARE(seen.interaction, Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // Counts custom buttons as well, which the standard button flags above would not reveal.
    QCOMPARE(seen.buttonCount, 1);
    QCOMPARE(seen.modality, Qt::ApplicationModal);
    // Exactly the message, with no window title or button caption around it.
    QCOMPARE(seen.clipboard, text);
    QVERIFY(QApplication::activeModalWidget() == nullptr); // dismissed by Return
    // The frame may offer to close the box, not to minimise or maximise it.
    QVERIFY(!(seen.windowFlags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(seen.windowFlags & Qt::WindowCloseButtonHint);
    // Wide enough for the title in bold, and room for the frame's icon and
    // buttons beside it.
    QFont bold = QApplication::font();
    bold.setBold(true);
    // A title 300 pixels wide in bold, for example, needs a box of at least 364.
    QVERIFY2(seen.width >= QFontMetrics(bold).horizontalAdvance(windowTitle) + 64,
             qPrintable(QString::number(seen.width)));
}

void tst_QtMessageBoxes::lastReport() {
    const Text text = u"Kestrune ran out of memory.";
    // report takes only a text, so the default title and the error icon checked below are its own
    // choice.
    const SeenBox seen = ShowAndInspect([&](QtMessageBoxes& boxes) { boxes.report(text); });
    QVERIFY(seen.found);
    QCOMPARE(seen.windowTitle, QStringLiteral("Kestrune"));
    QCOMPARE(seen.text, QString::fromStdU16String(text));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.labelFormat, Qt::PlainText);
    QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(seen.modality, Qt::ApplicationModal);
    QCOMPARE(seen.clipboard, QString::fromStdU16String(text));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void tst_QtMessageBoxes::onceMemoryRanShortOnlyTheLastReportIsShown() {
    kestrune::memory::SetReserveAside(1 << 16);
    QVERIFY(!kestrune::memory::RanShort());
    // The first call returns true and switches RanShort to true; the second finds nothing left to
    // give and returns false.
    QVERIFY(kestrune::memory::GiveBackReserve());
    QVERIFY(kestrune::memory::RanShort());
    QVERIFY(!kestrune::memory::GiveBackReserve()); // given once

    bool refused = false;
    const SeenBox none = ShowAndInspect([&](QtMessageBoxes& boxes) {
        // Caught inside the callback: an exception leaving ShowAndInspect would lose the SeenBox
        // that shows no box was opened.
        try {
            boxes.show(u"Ciphertext = 00", u"Encryption Output", kestrune::testing::kBoxOk);
        } catch (const std::bad_alloc&) {
            refused = true;
        }
    });
    QVERIFY(refused);
    QVERIFY(!none.found);

    // Same process, memory still marked as short: report must work where show has just refused.
    const SeenBox report = ShowAndInspect([](QtMessageBoxes& boxes) { boxes.report(u"out of memory"); });
    QVERIFY(report.found);
    QCOMPARE(report.text, QStringLiteral("out of memory"));
}

// Creates the QApplication that the widgets and the clipboard need, then runs the slots.
QTEST_MAIN(tst_QtMessageBoxes)
#include "tst_QtMessageBoxes.moc"
