/*
 * Checks how a second copy of the program asks the running one, over a local socket, to bring its
 * window forward. Each test starts with this process listening on a socket in a fresh folder, then
 * plays the other copy from a second thread while the main thread keeps its event loop turning.
 * The tests look at which window became active, and at what happens to whatever already lies at
 * the socket's path. Before a call, focus goes to a bare window, so that a window coming forward
 * can only be the work of the call.
 */
#include "RunningCopy.h"
#include "TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A second copy's call, made from another thread while this one's event loop answers it,
// as the running copy's loop does.
bool callFromAnotherCopy(const QString& path, int timeoutMs = 2000) {
    // The launch policy matters: a deferred task would never report ready to the wait below, and
    // would then run on this thread, blocking the event loop that has to answer it.
    std::future<bool> answer = std::async(std::launch::async, [path, timeoutMs] {
        return RunningCopy::callToFront(path, timeoutMs);
    });
    (void)QTest::qWaitFor(
        [&answer] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        timeoutMs + 3000);
    // Waits for the thread to finish even if the time above ran out, but without handling events
    // any more.
    return answer.get();
}

// Sends `bytes` to the socket as some other program might, and gives what came back.
QByteArray sendRaw(const QString& path, const QByteArray& bytes) {
    // Path and bytes are captured by value, so the thread has its own copies.
    std::future<QByteArray> reply = std::async(std::launch::async, [path, bytes] {
        const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Zero-filled, so the path copied in below ends with a zero byte. The path has to be
        // shorter than sun_path.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        memcpy(address.sun_path, name.constData(), name.size());
        QByteArray received;
        // MSG_NOSIGNAL turns a connection closed early by the listener into an error from send,
        // where a SIGPIPE would end the whole test run.
        if (::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            ::send(descriptor, bytes.constData(), bytes.size(), MSG_NOSIGNAL) == bytes.size()) {
            ::shutdown(descriptor, SHUT_WR);
            char buffer[64];
            ssize_t count = 0;
            // The sending side is shut by now, so the listener sees the end of the input. The loop
            // ends when the listener closes the connection, or on an error.
            while ((count = ::read(descriptor, buffer, sizeof(buffer))) > 0)
                received.append(buffer, count);
        }
        ::close(descriptor);
        return received;
    });
    (void)QTest::qWaitFor(
        [&reply] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        10000);
    return reply.get();
}

} // namespace

// Qt Test calls init and cleanup around each test function, and around each row of a data-driven
// one, so no socket or window carries over from one to the next.
class RunningCopyTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void aCallBringsTheWindowLastInUseToTheFront();
    void anOpenMessageBoxComesFirst();
    void withNobodyListeningTheCallFailsAtOnce();
    void aSocketLeftByACrashedCopyIsReplaced();
    void aFileThatIsNoSocketIsLeftAlone();
    void anythingButTheCallIsIgnored_data();
    void anythingButTheCallIsIgnored();
    void eachLockHasASocketOfItsOwn();

private:
    // The user goes to another program's window: a bare window here, none of the forms.
    bool goToAnotherProgram() {
        m_elsewhere->show();
        m_elsewhere->requestActivate();
        // The bare window is a QWindow and not a widget, so QApplication reports no active window
        // once the focus has really left the test's widgets.
        return QTest::qWaitFor(
            [this] { return m_elsewhere->isActive() && QApplication::activeWindow() == nullptr; });
    }

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QWindow> m_elsewhere;
    QString m_path;
    // Both widgets have no parent, and cleanup deletes them.
    QWidget* m_menu = nullptr;
    QWidget* m_other = nullptr;
};

void RunningCopyTest::init() {
    m_folder = std::make_unique<QTemporaryDir>();
    m_path = m_folder->filePath(QStringLiteral("larkspan.socket"));
    m_menu = new QWidget;
    m_menu->setWindowTitle(QStringLiteral("Main Menu"));
    m_other = new QWidget;
    m_other->setWindowTitle(QStringLiteral("Another window"));
    m_elsewhere = std::make_unique<QWindow>();
    // A failure here keeps the test function from running.
    QVERIFY(RunningCopy::listen(m_path));
}

void RunningCopyTest::cleanup() {
    // Listening ends while the windows and the folder with the socket still exist.
    RunningCopy::stopListening();
    delete m_menu;
    delete m_other;
    m_elsewhere.reset();
    m_folder.reset();
}

void RunningCopyTest::aCallBringsTheWindowLastInUseToTheFront() {
    // The order makes the menu the window last in use, and so the one the call should choose.
    activate(m_other);
    activate(m_menu);
    // The user left it minimized, and went to another program.
    m_menu->showMinimized();
    QTRY_VERIFY(m_menu->isMinimized());
    QVERIFY(goToAnotherProgram());

    QVERIFY(callFromAnotherCopy(m_path));
    // Activation comes back from the window system as an event, so it is waited for and not tested
    // once.
    QTRY_VERIFY(m_menu->isActiveWindow());
    QVERIFY(!m_menu->isMinimized());
    QVERIFY(m_menu->isVisible());
}

void RunningCopyTest::anOpenMessageBoxComesFirst() {
    activate(m_menu);
    // The box is a child of m_menu but lives on the stack, so it is gone before cleanup deletes
    // its parent.
    QMessageBox box(QMessageBox::Information, QStringLiteral("Larkspan"),
                    QStringLiteral("Your Calendar Selection is Invalid"), QMessageBox::Ok, m_menu);
    box.setWindowModality(Qt::ApplicationModal);
    // show() returns at once where exec() would block the test. The modality has to be set before
    // it, as it has no effect on a visible window.
    box.show();
    QTRY_VERIFY(box.isVisible());
    // The other window is used after the box opened, yet the box must be the one that comes
    // forward.
    activate(m_other);
    QVERIFY(goToAnotherProgram());

    QVERIFY(callFromAnotherCopy(m_path));
    QTRY_VERIFY(box.isActiveWindow());
}

void RunningCopyTest::withNobodyListeningTheCallFailsAtOnce() {
    RunningCopy::stopListening();
    QVERIFY(!QFile::exists(m_path));
    QElapsedTimer timer;
    timer.start();
    // The limit is five seconds but the answer must come within one, which shows that the call
    // doesn't wait out its time when there is no socket.
    QVERIFY(!RunningCopy::callToFront(m_path, 5000));
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
}

void RunningCopyTest::aSocketLeftByACrashedCopyIsReplaced() {
    activate(m_menu);
    // A copy that crashed leaves its socket, with nobody behind it.
    RunningCopy::stopListening();
    const int left = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(m_path);
    memcpy(address.sun_path, name.constData(), name.size());
    // bind creates the socket's file, and closing the descriptor doesn't remove it. With nobody
    // listening behind it, a connection is refused.
    QCOMPARE(::bind(left, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(left);
    QVERIFY(QFile::exists(m_path));
    QVERIFY(!RunningCopy::callToFront(m_path, 500));

    // A plain bind fails on a path that exists, so listening succeeds only if the dead socket is
    // removed first.
    QVERIFY(RunningCopy::listen(m_path));
    QVERIFY(goToAnotherProgram());
    QVERIFY(callFromAnotherCopy(m_path));
    QTRY_VERIFY(m_menu->isActiveWindow());
}

void RunningCopyTest::aFileThatIsNoSocketIsLeftAlone() {
    RunningCopy::stopListening();
    writeTestFile(m_path, "the user's own file\n");
    // Only a leftover socket may be replaced. For an ordinary file listen gives up, and the
    // contents must be unchanged.
    QVERIFY(!RunningCopy::listen(m_path));
    QCOMPARE(readTestFile(m_path), QByteArray("the user's own file\n"));
}

// The word front without its line end is ignored, and so is the same line sent twice. The flood of
// 100000 bytes checks that a long input without a line end doesn't count either.
void RunningCopyTest::anythingButTheCallIsIgnored_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("another word") << QByteArray("quit\n");
    QTest::newRow("no line end") << QByteArray("front");
    QTest::newRow("more after it") << QByteArray("front\nfront\n");
    QTest::newRow("a flood") << QByteArray(100000, 'x');
}

void RunningCopyTest::anythingButTheCallIsIgnored() {
    QFETCH(QByteArray, bytes);
    activate(m_menu);
    activate(m_other);
    QVERIFY(goToAnotherProgram());

    // Nothing is sent back for such input; the connection just closes.
    QCOMPARE(sendRaw(m_path, bytes), QByteArray());
    // The copy has read and closed the connection; what it asked of the windows for it has
    // happened once the events posted until now are handled.
    QVERIFY(handlePostedEvents());
    QVERIFY(!m_menu->isActiveWindow());
    QVERIFY(!m_other->isActiveWindow());
    // And the copy still answers a real call.
    QVERIFY(callFromAnotherCopy(m_path));
}

// The two lock files have the same name in different folders, so the socket's name has to depend
// on the whole path. The same path must give the same socket each time, or a second copy wouldn't
// find the first.
void RunningCopyTest::eachLockHasASocketOfItsOwn() {
    const QString first =
        RunningCopy::socketPath(QStringLiteral("/home/pat/Larkspan/.larkspan.lock"));
    const QString second =
        RunningCopy::socketPath(QStringLiteral("/media/usb/Larkspan/.larkspan.lock"));
    QVERIFY(first != second);
    QCOMPARE(RunningCopy::socketPath(QStringLiteral("/home/pat/Larkspan/.larkspan.lock")), first);
    QVERIFY(first.endsWith(QStringLiteral(".socket")));
    // In the user's own runtime folder, here the test run's.
    QCOMPARE(QFileInfo(first).absolutePath(), QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")));
}

LARKSPAN_TEST_MAIN(RunningCopyTest)
#include "tst_running_copy.moc"
