// The update check and installer download: the check thread and its version rule, the
// offer rules of the main loop, the download into a private temporary file with progress
// notifications, and the start of an installer whose Ed25519 signature (support/signature)
// verifies against the configured public key. Nothing else from the server ever runs.
#include "app/update.h"
#include "net/http_client.h"
#include "storage/options.h"
#include "storage/xml.h"
#include "support/paths.h"
#include "support/read_file.h"
#include "support/signature.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

extern char **environ;

int current_version = AUTO_UPDATE_CURRENT_VERSION;
std::atomic<int> new_version{0};
char new_version_string[24];
char auto_update_file_name[260];
const char auto_update_installer_name[] = "pelmora_setup.exe";
uint32_t auto_update_check_wait_ms = 2000;
uint32_t auto_update_download_pause_ms = 1500;
uint32_t auto_update_check_limit_ms = 60000;
uint32_t auto_update_download_limit_ms = 600000;
std::atomic<int> auto_update_check_finished{0};
int auto_update_state = 2;
int (*auto_update_launch)(const char *path) = auto_update_launch_default;
int (*auto_update_create_file)(const char *path) = http_client_create_file;

static const char AUTO_UPDATE_VERSION_TAG[] = "<current_version>";
static const int AUTO_UPDATE_VERSION_MAX = 10;
static const int AUTO_UPDATE_CHUNKS = 20;
static const int AUTO_UPDATE_PATH_TOTAL = 4;

// The settings a worker thread uses, copied on the main thread before it starts, so that
// an options change meanwhile never meets a half-copied text.
struct auto_update_settings {
    char server[261];
    unsigned char key[SIGNATURE_KEY_SIZE];
};

// The signature of the verified download and the key it verified with, kept for the
// second check before the start.
static unsigned char auto_update_signature[SIGNATURE_SIZE];
static unsigned char auto_update_signature_key[SIGNATURE_KEY_SIZE];
static std::atomic<int> auto_update_verified{0};

// Cancel and shutdown stop the download (and shutdown the check too); the installer file
// being written is named under the lock until it is complete and verified, so exactly one
// side deletes a partial file: the thread that wrote it, or the shutdown.
static std::atomic<int> auto_update_cancelled{0};
static std::atomic<int> auto_update_stopping{0};
static std::mutex auto_update_partial_lock;
static char auto_update_partial[260];

// Sleeps ms, in slices, ending early once the thread's limits stop it.
static void auto_update_sleep(uint32_t ms)
{
    uint32_t start = http_client_now_ms();
    while (!http_client_stopped()) {
        uint32_t spent = http_client_now_ms() - start;
        if (spent >= ms)
            return;
        uint32_t slice = ms - spent < (uint32_t)HTTP_CLIENT_SLICE_MS ? ms - spent : (uint32_t)HTTP_CLIENT_SLICE_MS;
        usleep((useconds_t)slice * 1000);
    }
}

// The calling thread's requests end by now + ms, or when flag is set.
static void auto_update_limit_thread(uint32_t ms, const std::atomic<int> *flag)
{
    uint32_t deadline = http_client_now_ms() + ms;
    http_client_limits limits = {deadline == 0 ? 1u : deadline, flag};
    http_client_set_limits(&limits);
}

static void auto_update_take_settings(auto_update_settings *s)
{
    str_copy(s->server, pelmora_options.update_server, sizeof s->server);
    auto_update_public_key(pelmora_options.update_public_key, s->key);
}

static void auto_update_join(const char *server, const char *path, char *out, int cap)
{
    size_t n = strlen(server);
    int slash = n > 0 && server[n - 1] == '/';
    snprintf(out, (size_t)cap, "%.*s%s", (int)(slash ? n - 1 : n), server, path);
}

void auto_update_server_address(const char *path, char *out, int cap)
{
    auto_update_join(pelmora_options.update_server, path, out, cap);
}

// ---- version numbers ------------------------------------------------------------------

int auto_update_version_number(const char *text)
{
    int64_t parts[3] = {0, 0, 0};
    const char *p = text;
    for (int i = 0; i < 3 && *p; i++) {
        char part[AUTO_UPDATE_VERSION_MAX + 1];
        size_t n = strcspn(p, ".");
        size_t kept = n < (size_t)AUTO_UPDATE_VERSION_MAX ? n : (size_t)AUTO_UPDATE_VERSION_MAX;
        memcpy(part, p, kept);
        part[kept] = 0;
        parts[i] = xml_atoi(part);
        p += n;
        if (*p == '.')
            p++;
    }
    int64_t number = parts[0] * 10000 + parts[1] * 100 + parts[2];
    if (number > INT32_MAX)
        return INT32_MAX;
    if (number < INT32_MIN)
        return INT32_MIN;
    return (int)number;
}

int auto_update_find_version(const char *document, char *out)
{
    out[0] = 0;
    const char *tag = strstr(document, AUTO_UPDATE_VERSION_TAG);
    if (!tag)
        return 1;
    const char *v = tag + sizeof AUTO_UPDATE_VERSION_TAG - 1;
    size_t n = strcspn(v, "<\n\r");
    if (n > (size_t)AUTO_UPDATE_VERSION_MAX)
        n = AUTO_UPDATE_VERSION_MAX;
    memcpy(out, v, n);
    out[n] = 0;
    return 0;
}

// ---- the check ------------------------------------------------------------------------

static void auto_update_check_work(const auto_update_settings *s)
{
    http_client_limits waiting = {0, &auto_update_stopping};
    http_client_set_limits(&waiting);
    auto_update_sleep(auto_update_check_wait_ms);
    auto_update_limit_thread(auto_update_check_limit_ms, &auto_update_stopping);
    char address[400];
    auto_update_join(s->server, "/current_version.xml", address, sizeof address);
    char *document = nullptr;
    if (http_client_download(address, &document) == 0) {
        char text[AUTO_UPDATE_VERSION_MAX + 1];
        if (auto_update_find_version(document, text) == 0) {
            str_copy(new_version_string, text, sizeof new_version_string);
            int number = auto_update_version_number(text);
            new_version.store(number, std::memory_order_release);
        }
        http_client_release(&document);
    }
    http_client_set_limits(nullptr);
    auto_update_check_finished.store(1, std::memory_order_release);
}

void auto_update_check_for_updates_thread_func()
{
    auto_update_stopping.store(0);
    auto_update_settings s;
    auto_update_take_settings(&s);
    auto_update_check_work(&s);
}

int auto_update_check_for_updates()
{
    new_version.store(0, std::memory_order_release);
    current_version = AUTO_UPDATE_CURRENT_VERSION;
    auto_update_check_finished.store(0, std::memory_order_release);
    auto_update_stopping.store(0);
    auto_update_settings s;
    auto_update_take_settings(&s);
    try {
        std::thread([s] { auto_update_check_work(&s); }).detach();
    } catch (...) {
        return 1;
    }
    return 0;
}

int auto_update_new_version_available()
{
    int found = new_version.load(std::memory_order_acquire);
    if (found == 0)
        return 0;
    return current_version < found ? 1 : 2;
}

// ---- the offer ------------------------------------------------------------------------

void auto_update_start()
{
    auto_update_state = 2;
    if (pelmora_options.check_for_updates != 1)
        return;
    auto_update_state = auto_update_check_for_updates() == 0 ? 0 : 2;
}

int auto_update_poll(uint32_t now_s)
{
    if (auto_update_state != 0 || pelmora_options.check_for_updates != 1)
        return 0;
    auto_update_state = auto_update_new_version_available();
    return auto_update_state == 1 && now_s > pelmora_options.check_for_updates_next;
}

int auto_update_offer_answered(int dialog_result, uint32_t now_s)
{
    if (dialog_result == AUTO_UPDATE_DIALOG_END)
        return 1;
    pelmora_options.check_for_updates_next = now_s + APP_OFFER_AGAIN_S;
    xml_save_options();
    return 0;
}

// ---- texts ----------------------------------------------------------------------------

void auto_update_offer_text(char *out, int cap)
{
    snprintf(out, (size_t)cap, "A new version of Pelmora (%s) is available.  Would you like to download it now?",
             new_version_string);
}

void auto_update_connecting_text(char *out, int cap)
{
    snprintf(out, (size_t)cap, "Connecting to %s...", pelmora_options.update_server_name);
}

void auto_update_status_text(int code, char *out, int cap)
{
    const char *name = pelmora_options.update_server_name;
    switch (code) {
    case AUTO_UPDATE_CONNECTED:
        snprintf(out, (size_t)cap, "Downloading the latest version from %s...", name);
        break;
    case AUTO_UPDATE_NO_FILE:
        snprintf(out, (size_t)cap, "Failed to open temporary file.");
        break;
    case AUTO_UPDATE_REQUEST_FAILED:
        snprintf(out, (size_t)cap, "Failed to connect to %s.", name);
        break;
    case AUTO_UPDATE_COMPLETE:
        snprintf(out, (size_t)cap, "Download completed.  Starting the installer...");
        break;
    default:
        if (cap > 0)
            out[0] = 0;
        break;
    }
}

// ---- signatures -----------------------------------------------------------------------

int auto_update_public_key(const char *configured, unsigned char key[SIGNATURE_KEY_SIZE])
{
    int judged = signature_key_from_base64(configured, key);
    if (judged == SIGNATURE_KEY_OK)
        return 0;
    fprintf(stderr, "pelmora: the update public key of the options %s; the built-in key is used instead\n",
            signature_key_message(judged));
    signature_key_from_base64(options_default_update_public_key, key);
    return 1;
}

// The file is mapped rather than read, so even a large installer takes no heap.
static int auto_update_verify_signature(const char *path, const unsigned char *signature,
                                        const unsigned char key[SIGNATURE_KEY_SIZE])
{
    int64_t size = 0;
    int fd = read_file_open(path, HTTP_CLIENT_FILE_CAP, &size);
    if (fd < 0)
        return 1;
    int result = 1;
    if (size > 0) {
        void *map = mmap(nullptr, (size_t)size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            result = signature_verify((const unsigned char *)map, (size_t)size, signature, key);
            munmap(map, (size_t)size);
        }
    }
    close(fd);
    return result;
}

int auto_update_verify_file(const char *path, const unsigned char *signature, int64_t signature_length,
                            const char *public_key_base64)
{
    unsigned char bytes[SIGNATURE_SIZE];
    if (!signature || signature_from_bytes(signature, signature_length, bytes) != 0)
        return 1;
    unsigned char key[SIGNATURE_KEY_SIZE];
    auto_update_public_key(public_key_base64, key);
    return auto_update_verify_signature(path, bytes, key);
}

// ---- the download ---------------------------------------------------------------------

// A folder the installer may be written to: a real folder of the user's or root's that
// nobody else can swap files in.
static int auto_update_safe_folder(const char *folder)
{
    struct stat st;
    if (!folder || folder[0] != '/' || stat(folder, &st) != 0 || !S_ISDIR(st.st_mode))
        return 0;
    if (st.st_uid != geteuid() && st.st_uid != 0)
        return 0;
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !(st.st_mode & S_ISVTX))
        return 0;
    return 1;
}

int auto_update_installer_paths(char paths[][260], int cap)
{
    const char *tmpdir = getenv("TMPDIR");
    const char *folders[AUTO_UPDATE_PATH_TOTAL] = {
        tmpdir && *tmpdir ? tmpdir : "/tmp",
        "/var/tmp",
        "/tmp",
        getenv("HOME"),
    };
    int total = 0;
    for (int i = 0; i < AUTO_UPDATE_PATH_TOTAL && total < cap; i++) {
        if (!auto_update_safe_folder(folders[i]))
            continue;
        size_t n = strlen(folders[i]);
        int slash = folders[i][n - 1] == '/';
        int written = snprintf(paths[total], 260, "%s%s%s", folders[i], slash ? "" : "/", auto_update_installer_name);
        if (written > 0 && written < 260)
            total++;   // a path too long for the field is skipped, never cut
    }
    return total;
}

// The file of the first folder that lets it be created, into auto_update_file_name, and
// named as the partial file. -1 when none could be made, -2 when the download was
// cancelled first (nothing is made then).
static int auto_update_create_installer_file()
{
    char paths[AUTO_UPDATE_PATH_TOTAL][260];
    int total = auto_update_installer_paths(paths, AUTO_UPDATE_PATH_TOTAL);
    std::lock_guard<std::mutex> hold(auto_update_partial_lock);
    if (auto_update_cancelled.load())
        return -2;
    for (int i = 0; i < total; i++) {
        int fd = auto_update_create_file(paths[i]);
        if (fd >= 0) {
            str_copy(auto_update_file_name, paths[i], sizeof auto_update_file_name);
            str_copy(auto_update_partial, paths[i], sizeof auto_update_partial);
            return fd;
        }
    }
    return -1;
}

// Deletes the partial file, unless the other side already did.
static void auto_update_drop_partial()
{
    std::lock_guard<std::mutex> hold(auto_update_partial_lock);
    if (auto_update_partial[0])
        unlink(auto_update_partial);
    auto_update_partial[0] = 0;
}

// The file is complete and verified: it stays for the installer start.
static void auto_update_keep_partial()
{
    std::lock_guard<std::mutex> hold(auto_update_partial_lock);
    auto_update_partial[0] = 0;
}

// Notifies, unless the download was cancelled: nobody listens then, and at shutdown the
// main thread no longer takes notifications.
static void auto_update_tell(auto_update_notify_fn notify, void *context, int code, int value)
{
    if (!auto_update_cancelled.load())
        notify(context, code, value);
}

// Copies the body in twentieths of its length, notifying each piece that brought bytes.
// The body ends at its length (whatever the server sends after it is not read), and the
// length is at most HTTP_CLIENT_FILE_CAP (the request refuses more), so neither the file
// nor the notifications can grow without end. Returns the bytes copied.
static int64_t auto_update_copy_chunks(int socket, int fd, int64_t length, auto_update_notify_fn notify,
                                       void *context)
{
    int64_t chunk = length / AUTO_UPDATE_CHUNKS;   // below 20 bytes: 0, nothing is copied
    int64_t total = 0;
    int chunks = 0;
    while (chunk > 0 && total < length && total < HTTP_CLIENT_FILE_CAP) {
        int64_t want = length - total < chunk ? length - total : chunk;
        int64_t copied = http_client_download_to_disk_chunked_get(want, socket, fd);
        if (copied >= 1) {
            total += copied;
            auto_update_tell(notify, context, AUTO_UPDATE_CHUNK, ++chunks);
        }
        if (copied < want)
            break;   // the end of the data, an error, the deadline or a cancel
    }
    return total;
}

// The signature from the server checked against the finished file. 0 valid.
static int auto_update_check_download(const auto_update_settings *s)
{
    char address[400];
    auto_update_join(s->server, "/pelmora_setup.exe.sig", address, sizeof address);
    char *text = nullptr;
    int64_t length = 0;
    if (http_client_download(address, &text, &length) != 0)
        return 1;
    unsigned char signature[SIGNATURE_SIZE];
    int result = signature_from_bytes((const unsigned char *)text, length, signature);
    http_client_release(&text);
    if (result == 0)
        result = auto_update_verify_signature(auto_update_file_name, signature, s->key);
    if (result == 0) {
        memcpy(auto_update_signature, signature, sizeof signature);
        memcpy(auto_update_signature_key, s->key, sizeof auto_update_signature_key);
    }
    return result;
}

static void auto_update_download_body(const auto_update_settings *s, auto_update_notify_fn notify, void *context)
{
    auto_update_verified.store(0);
    int fd = auto_update_create_installer_file();
    if (fd < 0) {
        if (fd == -1)
            auto_update_tell(notify, context, AUTO_UPDATE_NO_FILE, 0);
        return;
    }
    char address[400];
    auto_update_join(s->server, "/pelmora_setup.exe", address, sizeof address);
    int socket = -1;
    int64_t length = 0;
    int result = http_client_download_to_disk_chunked_open(address, &socket, fd, &length);
    auto_update_sleep(auto_update_download_pause_ms);
    if (result != 0) {
        close(fd);
        auto_update_drop_partial();
        auto_update_tell(notify, context, AUTO_UPDATE_REQUEST_FAILED, 0);
        return;
    }
    auto_update_tell(notify, context, AUTO_UPDATE_CONNECTED, 0);
    int64_t total = auto_update_copy_chunks(socket, fd, length, notify, context);
    int closed = close(fd);
    close(socket);
    // An empty file is never an installer, whatever length the server gave.
    if (auto_update_cancelled.load() || total < length || total == 0 || closed != 0 ||
        auto_update_check_download(s) != 0) {
        auto_update_drop_partial();
        auto_update_tell(notify, context, AUTO_UPDATE_SHORT, 0);
        return;
    }
    auto_update_keep_partial();
    auto_update_verified.store(1);
    auto_update_tell(notify, context, AUTO_UPDATE_COMPLETE, 0);
}

// The whole download, the signature included, within its deadline; a cancel stops it.
static void auto_update_download_work(const auto_update_settings *s, auto_update_notify_fn notify, void *context)
{
    auto_update_limit_thread(auto_update_download_limit_ms, &auto_update_cancelled);
    auto_update_download_body(s, notify, context);
    http_client_set_limits(nullptr);
}

void auto_update_check_download_new_version_thread_func(auto_update_notify_fn notify, void *context)
{
    auto_update_settings s;
    auto_update_take_settings(&s);
    auto_update_cancelled.store(0);
    auto_update_download_work(&s, notify, context);
}

int auto_update_start_download(auto_update_notify_fn notify, void *context)
{
    auto_update_settings s;
    auto_update_take_settings(&s);
    auto_update_cancelled.store(0);
    try {
        std::thread([s, notify, context] { auto_update_download_work(&s, notify, context); }).detach();
    } catch (...) {
        return 1;
    }
    return 0;
}

void auto_update_cancel_download()
{
    auto_update_cancelled.store(1);
}

void auto_update_stop()
{
    auto_update_cancelled.store(1);
    auto_update_stopping.store(1);
    auto_update_drop_partial();
}

// ---- the start ------------------------------------------------------------------------

int auto_update_launch_default(const char *path)
{
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0)
        return 1;
    // Its own session, so the installer outlives the program that started it.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    char *argv[] = {const_cast<char *>(path), nullptr};
    pid_t pid;
    int result = posix_spawn(&pid, path, nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    return result == 0 ? 0 : 1;
}

int auto_update_start_installer()
{
    if (!auto_update_verified.load())
        return 1;
    // Checked once more right before the start: the file must still be the one signed.
    if (auto_update_verify_signature(auto_update_file_name, auto_update_signature, auto_update_signature_key) != 0)
        return 1;
    int fd = open(auto_update_file_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 1;
    int made_executable = fchmod(fd, 0700);
    close(fd);
    if (made_executable != 0)
        return 1;
    return auto_update_launch(auto_update_file_name) == 0 ? 0 : 1;
}
