/*
 * Lets a second start of the program ask the running one to show its window, over a Unix socket
 * named after the lock file. In the running copy, listen() creates a Listener; each connection it
 * accepts becomes a Caller, which reads one line, brings a window forward, answers and deletes
 * itself. These are driven by the event loop through socket notifiers, without a thread. In the
 * second copy, callToFront() sends the line and waits for the answer with plain blocking calls, so
 * it needs no event loop.
 */
#include "RunningCopy.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cerrno>
#include <cstring>
#include <functional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QByteArray FrontCall = QByteArrayLiteral("front\n");
const QByteArray Answer = QByteArrayLiteral("ok\n");
// A call longer than this is no call of ours.
constexpr qsizetype MaximumCall = 64;
// A caller that sends nothing is let go after this.
constexpr int CallerPatienceMs = 5000;

bool socketAddress(const QString& path, sockaddr_un& address) {
    const QByteArray encoded = QFile::encodeName(path);
    // The path must fit with its closing zero, which the memset below supplies. Linux gives
    // sun_path 108 bytes, so 107 is the longest path; a longer one is refused, not cut short.
    if (encoded.isEmpty() || encoded.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, encoded.constData(), encoded.size());
    return true;
}

// The window the user was last in: a modal box or dialog first, then the window last
// active, then any window shown.
QWidget* windowToBringForward(const QPointer<QWidget>& lastActive) {
    // A modal window blocks input to the others, so raising one of those would give the user a
    // window that does not respond.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (lastActive && lastActive->isVisible())
        return lastActive;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() &&
            !(window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip))
            return window;
    return nullptr;
}

void bringForward(QWidget* window) {
    if (!window)
        return;
    // Clears only the minimized flag, so a maximized window comes back maximized.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

// One caller: its line is read as it comes, answered, and the connection closed.
class Caller : public QObject {
public:
    // Takes ownership of the descriptor. The notifier is a child and the timer is tied to this
    // object, so neither can fire after it is gone.
    Caller(int descriptor, QObject* parent, std::function<void()> onFront)
        : QObject(parent), m_descriptor(descriptor), m_onFront(std::move(onFront)) {
        auto* readable = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
        connect(readable, &QSocketNotifier::activated, this, &Caller::read);
        QTimer::singleShot(CallerPatienceMs, this, &Caller::finish);
    }
    ~Caller() override { ::close(m_descriptor); }

private:
    void read() {
        char buffer[MaximumCall];
        const ssize_t count = ::read(m_descriptor, buffer, sizeof(buffer));
        // Nothing to read yet, or interrupted by a signal: the notifier calls again when data
        // arrives.
        if (count < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (count > 0)
            m_call.append(buffer, count);
        // A stream may split the line: "fro" is kept until "nt\n" completes it. Reading ends at a
        // newline, at 64 bytes, when the caller closes, or on an error.
        if (count > 0 && !m_call.contains('\n') && m_call.size() < MaximumCall)
            return;
        // The whole text must match, so extra bytes after the newline get no answer.
        if (m_call == FrontCall) {
            m_onFront();
            // A caller gone meanwhile must not end this copy with a SIGPIPE.
            const ssize_t sent =
                ::send(m_descriptor, Answer.constData(), Answer.size(), MSG_NOSIGNAL);
            Q_UNUSED(sent);
        }
        finish();
    }

    void finish() {
        if (m_finished)
            return;
        // Both read() and the timer may end up here, so the flag lets deletion be scheduled once.
        // It is deferred because read() runs inside a signal of the notifier that this object
        // owns.
        m_finished = true;
        deleteLater();
    }

    int m_descriptor;
    std::function<void()> m_onFront;
    QByteArray m_call;
    bool m_finished = false;
};

// Owns the listening socket and its file, and remembers the window last active. It is a child of
// the application object and goes with it; open Callers are its children, so they are closed along
// with it.
class Listener : public QObject {
public:
    Listener(int descriptor, QString path, const struct stat& bound)
        : QObject(qApp), m_descriptor(descriptor), m_path(std::move(path)), m_bound(bound) {
        auto* calls = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
        connect(calls, &QSocketNotifier::activated, this, &Listener::accept);
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] {
            // activeWindow() is null while another program has the focus; skipping null keeps the
            // last window known.
            if (QWidget* active = QApplication::activeWindow())
                m_lastActive = active;
        });
    }

    ~Listener() override {
        // Only the socket this copy made: never a file put there since.
        struct stat atPath {};
        const QByteArray path = QFile::encodeName(m_path);
        // Device and inode together identify a file, so a socket that another copy has since made
        // at the same path is left alone.
        if (::lstat(path.constData(), &atPath) == 0 && atPath.st_dev == m_bound.st_dev &&
            atPath.st_ino == m_bound.st_ino)
            ::unlink(path.constData());
        ::close(m_descriptor);
    }

    const QString& path() const { return m_path; }

private:
    void accept() {
        // Takes one caller per notification; if more are waiting, the notifier fires again.
        // Non-blocking, so a caller who has already gone cannot stall the event loop.
        const int caller = ::accept4(m_descriptor, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (caller < 0)
            return;
        new Caller(caller, this, [this] { bringForward(windowToBringForward(m_lastActive)); });
    }

    int m_descriptor;
    QString m_path;
    struct stat m_bound;
    QPointer<QWidget> m_lastActive;
};

QPointer<Listener>& listener() {
    // A QPointer turns null when the application deletes the Listener, so a later stopListening()
    // does not delete it twice.
    static QPointer<Listener> current;
    return current;
}

} // namespace

namespace RunningCopy {

QString socketPath(const QString& lockPath) {
    // The runtime folder is the user's own; without one, the temporary folder, where
    // another user could at worst keep this copy from being called.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    // Both copies must pass the lock path spelled alike, as a different spelling hashes to a
    // different socket. Sixteen digits of the hash keep the name to 33 characters after the
    // folder, however long the lock path is, which helps it fit a socket address.
    const QByteArray key =
        QCryptographicHash::hash(QFile::encodeName(lockPath), QCryptographicHash::Sha1);
    return folder + QStringLiteral("/larkspan-") + QString::fromLatin1(key.toHex().left(16)) +
           QStringLiteral(".socket");
}

// Call this only while holding the lock, because a socket found at the path is removed. A repeated
// call with the same path changes nothing; another path ends the earlier listening first, even if
// the new socket then fails.
bool listen(const QString& socketPath) {
    if (listener() && listener()->path() == socketPath)
        return true;
    stopListening();
    sockaddr_un address;
    if (!socketAddress(socketPath, address))
        return false;
    const QByteArray path = QFile::encodeName(socketPath);
    // A socket left by a copy that crashed; this copy holds the lock, so nobody else
    // listens there. Anything that is not a socket stays.
    struct stat existing {};
    if (::lstat(path.constData(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode))
            return false;
        ::unlink(path.constData());
    }
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0)
        return false;
    struct stat bound {};
    // bind() creates the file, so the lstat() that records its identity for the Listener's
    // destructor must come after it.
    if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(descriptor, 4) != 0 || ::lstat(path.constData(), &bound) != 0) {
        ::close(descriptor);
        return false;
    }
    // From here the Listener owns the descriptor and closes it.
    listener() = new Listener(descriptor, socketPath, bound);
    return true;
}

void stopListening() {
    delete listener().data();
    listener() = nullptr;
}

bool callToFront(const QString& socketPath, int timeoutMs) {
    sockaddr_un address;
    if (!socketAddress(socketPath, address))
        return false;
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return false;
    bool answered = false;
    // Fails at once when nobody listens. A connection alone proves little: the kernel can complete
    // it while the other copy's event loop is stuck, so the answer is what counts.
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
        ::send(descriptor, FrontCall.constData(), FrontCall.size(), MSG_NOSIGNAL) ==
            FrontCall.size()) {
        pollfd answer{descriptor, POLLIN, 0};
        char buffer[16] = {};
        // The time limit covers this wait for the answer. One byte of the buffer is left unread,
        // so the text stays zero-terminated for the comparison.
        answered = ::poll(&answer, 1, timeoutMs) == 1 &&
                   ::read(descriptor, buffer, sizeof(buffer) - 1) == Answer.size() &&
                   QByteArray(buffer) == Answer;
    }
    ::close(descriptor);
    return answered;
}

} // namespace RunningCopy
