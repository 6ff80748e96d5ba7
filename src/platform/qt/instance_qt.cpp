// Qt platform: single instance and hand-over over a per-user QLocalServer. A message is the
// tag (4 bytes, little-endian) followed by the 261-byte command line; the first instance
// answers one byte once it has handled it. Messages with another tag are dropped.
#include "platform/instance.h"
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QString>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

constexpr int INSTANCE_MESSAGE_SIZE = 4 + INSTANCE_BUFFER_SIZE;
constexpr int INSTANCE_ANSWER_MS = 10000;

static QLocalServer *instance_server;
static std::vector<QLocalSocket *> instance_waiting;   // complete messages not yet handled
static int instance_accepting = 0;
static int instance_busy = 0;

// The socket lives in the user's runtime folder (private to the user) when there is one.
static QString instance_socket_path()
{
    QString base = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (base.isEmpty() || !QDir(base).exists())
        base = QDir::tempPath();
    return base + QString("/pelmora-%1.socket").arg((unsigned)getuid());
}

static QByteArray instance_message(const char *buffer)
{
    QByteArray m(INSTANCE_MESSAGE_SIZE, 0);
    uint32_t tag = INSTANCE_HAND_OVER_TAG;
    for (int i = 0; i < 4; i++)
        m[i] = (char)((tag >> (8 * i)) & 0xff);
    strncpy(m.data() + 4, buffer, INSTANCE_BUFFER_SIZE - 1);
    return m;
}

// 1 answered, 0 not: hands the buffer over on a connected socket and waits for the answer.
static int instance_send(QLocalSocket &socket, const char *buffer)
{
    socket.write(instance_message(buffer));
    if (!socket.waitForBytesWritten(INSTANCE_ANSWER_MS))
        return 0;
    QElapsedTimer clock;
    clock.start();
    while (socket.bytesAvailable() < 1 && clock.elapsed() < INSTANCE_ANSWER_MS) {
        if (!socket.waitForReadyRead(INSTANCE_ANSWER_MS - (int)clock.elapsed()))
            break;
    }
    return socket.bytesAvailable() >= 1 ? 1 : 0;
}

static void instance_handle(QLocalSocket *socket)
{
    QByteArray m = socket->read(INSTANCE_MESSAGE_SIZE);
    uint32_t tag = 0;
    for (int i = 0; i < 4; i++)
        tag |= (uint32_t)(unsigned char)m[i] << (8 * i);
    if (tag == (uint32_t)INSTANCE_HAND_OVER_TAG) {
        char buffer[INSTANCE_BUFFER_SIZE];
        memcpy(buffer, m.constData() + 4, INSTANCE_BUFFER_SIZE);
        buffer[INSTANCE_BUFFER_SIZE - 1] = 0;
        app_receive_hand_over(buffer);
        socket->write("1", 1);
        socket->flush();
    }
    socket->disconnectFromServer();
}

// Handles waiting messages one at a time; a hand-over that shows a dialog runs a nested
// event loop, and a message arriving meanwhile waits for the first to finish.
static void instance_drain()
{
    if (!instance_accepting || instance_busy)
        return;
    instance_busy = 1;
    while (!instance_waiting.empty()) {
        QLocalSocket *s = instance_waiting.front();
        instance_waiting.erase(instance_waiting.begin());
        instance_handle(s);
    }
    instance_busy = 0;
}

static void instance_on_ready(QLocalSocket *socket)
{
    if (socket->property("queued").toBool() || socket->bytesAvailable() < INSTANCE_MESSAGE_SIZE)
        return;
    socket->setProperty("queued", true);
    instance_waiting.push_back(socket);
    instance_drain();
}

static void instance_on_connection()
{
    while (QLocalSocket *s = instance_server->nextPendingConnection()) {
        QObject::connect(s, &QLocalSocket::readyRead, [s] { instance_on_ready(s); });
        QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        instance_on_ready(s);
    }
}

static int instance_listen(const QString &path)
{
    instance_server = new QLocalServer();
    instance_server->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(instance_server, &QLocalServer::newConnection, instance_on_connection);
    if (instance_server->listen(path))
        return 0;
    delete instance_server;
    instance_server = nullptr;
    return 1;
}

// Two starts at the same moment decide one after the other under a lock beside the
// socket, so only one of them becomes the first instance.
static int instance_lock(const QString &path)
{
    QByteArray lock_path = (path + ".lock").toLocal8Bit();
    int fd = open(lock_path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        flock(fd, LOCK_EX);
    return fd;
}

static void instance_unlock(int fd)
{
    if (fd >= 0)
        close(fd);   // closing releases the lock
}

int instance_hand_over_or_claim(const char *buffer)
{
    QString path = instance_socket_path();
    int lock = instance_lock(path);
    QLocalSocket socket;
    socket.connectToServer(path);
    if (socket.waitForConnected(1000)) {
        instance_unlock(lock);
        return instance_send(socket, buffer) ? INSTANCE_HANDED_OVER : INSTANCE_NO_ANSWER;
    }
    // Nobody answers on the name: whatever is left there belongs to a dead instance.
    QLocalServer::removeServer(path);
    instance_listen(path);
    instance_unlock(lock);
    return INSTANCE_FIRST;
}

void instance_accept_hand_overs()
{
    instance_accepting = 1;
    instance_drain();
}

void instance_stop()
{
    instance_accepting = 0;
    if (instance_server) {
        instance_server->close();
        delete instance_server;
        instance_server = nullptr;
    }
}
