// Tests of the update check and download against a server on the loopback: version
// numbers and the version document, the once-per-run and one-day offer rules, and the
// installer download, which may start only what a signature made at test time verifies.
#include <gtest/gtest.h>

#include "app/dialogs.h"
#include "app/update.h"
#include "dialogs/update_dialog.h"
#include "net/http_client.h"
#include "platform/null/sys_null.h"
#include "storage/options.h"
#include "support/paths.h"
#include "support/signature.h"
#include "test_files.h"
#include "test_http_server.h"
#include "test_signing_key.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

TEST(UpdateVersion, Numbers)
{
    struct {
        const char *text;
        int number;
    } cases[] = {
        {"1.4.2", 10402}, {"1.4.1", 10401}, {"1.10.0", 11000}, {"2", 20000}, {"2.1", 20100},
        {"0.0.0", 0},     {"1.4.2.9", 10402}, {"", 0},       {"x.y.z", 0},  {"12345678901.0.0", INT32_MAX},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(auto_update_version_number(c.text), c.number);
    }
}

TEST(UpdateVersion, Document)
{
    struct {
        const char *document;
        int result;
        const char *version;
    } cases[] = {
        {"<current_version>1.4.2</current_version>", 0, "1.4.2"},
        {"<?xml?>\n<pelmora>\n<current_version>1.10.0\n</pelmora>", 0, "1.10.0"},
        {"<current_version>1.5.0\r\n", 0, "1.5.0"},
        {"<current_version>1.5.0", 0, "1.5.0"},
        {"<current_version>123456789012345</current_version>", 0, "1234567890"},
        {"<current_version>1.6.0</current_version><current_version>9.9.9</current_version>", 0, "1.6.0"},
        {"<current_version> 1.6.0</current_version>", 0, " 1.6.0"},
        {"<version>1.4.2</version>", 1, ""},
        {"", 1, ""},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.document);
        char out[24] = "unchanged";
        EXPECT_EQ(auto_update_find_version(c.document, out), c.result);
        EXPECT_STREQ(out, c.version);
    }
}

const std::string http_missing = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";

// A server, a private data folder for the options and a private temporary folder.
class UpdateServer : public ::testing::Test {
protected:
    test_http_server server;
    test_temp_folder folder{"pelmora-update"};
    char saved_local[261];
    std::string saved_tmpdir;
    bool had_tmpdir = false;

    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        ASSERT_FALSE(folder.path.empty());
        memcpy(saved_local, local_data_location, sizeof saved_local);
        str_copy(local_data_location, folder.file("data").c_str(), sizeof local_data_location);
        const char *t = getenv("TMPDIR");
        had_tmpdir = t != nullptr;
        saved_tmpdir = t ? t : "";
        ASSERT_EQ(mkdir(folder.file("tmp").c_str(), 0700), 0);
        setenv("TMPDIR", folder.file("tmp").c_str(), 1);
        options_set_defaults();
        str_copy(pelmora_options.update_server, server.address("").c_str(), sizeof pelmora_options.update_server);
        http_client_apply_proxy_setting(nullptr, nullptr);
        auto_update_check_wait_ms = 0;
        auto_update_download_pause_ms = 0;
        sys_null_reset();
    }

    void TearDown() override
    {
        server.stop();
        memcpy(local_data_location, saved_local, sizeof saved_local);
        if (had_tmpdir)
            setenv("TMPDIR", saved_tmpdir.c_str(), 1);
        else
            unsetenv("TMPDIR");
        auto_update_launch = auto_update_launch_default;
        auto_update_create_file = http_client_create_file;
        auto_update_check_wait_ms = 2000;
        auto_update_download_pause_ms = 1500;
        auto_update_check_limit_ms = 60000;
        auto_update_download_limit_ms = 600000;
        options_set_defaults();
    }

    // Starts a run's check as start-up does and waits for its answer.
    void start_run_and_wait()
    {
        auto_update_start();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (auto_update_state == 0 && !auto_update_check_finished.load() &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
};

// ---- the offer --------------------------------------------------------------------------

TEST_F(UpdateServer, CheckAnswers)
{
    struct {
        std::string response;
        int available;
        const char *text;
    } cases[] = {
        {http_ok("<current_version>1.4.2</current_version>"), 1, "1.4.2"},
        {http_ok("<current_version>1.10.0</current_version>"), 1, "1.10.0"},
        {http_ok("<current_version>1.4.1</current_version>"), 2, "1.4.1"},
        {http_ok("<current_version>1.3.9</current_version>"), 2, "1.3.9"},
        {http_ok("<version>9.9.9</version>"), 0, ""},
        {"HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\n\r\n", 0, ""},
        {"garbage\r\n\r\n", 0, ""},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.response);
        server.set("/current_version.xml", c.response);
        new_version_string[0] = 0;
        ASSERT_EQ(auto_update_check_for_updates(), 0);
        for (int i = 0; i < 5000 && !auto_update_check_finished.load(); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(auto_update_check_finished.load());
        EXPECT_EQ(auto_update_new_version_available(), c.available);
        EXPECT_STREQ(new_version_string, c.text);
    }
}

TEST_F(UpdateServer, CheckWaitsBeforeAsking)
{
    server.set("/current_version.xml", http_ok("<current_version>1.4.2</current_version>"));
    auto_update_check_wait_ms = 300;
    auto start = std::chrono::steady_clock::now();
    auto_update_check_for_updates_thread_func();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(ms, 290);
    EXPECT_EQ(new_version.load(), 10402);
}

TEST_F(UpdateServer, OfferedAtMostOncePerRun)
{
    server.set("/current_version.xml", http_ok("<current_version>1.4.2</current_version>"));
    const uint32_t now = 1700000000;
    start_run_and_wait();
    EXPECT_EQ(auto_update_poll(now), 1);
    EXPECT_EQ(auto_update_poll(now), 0);
    EXPECT_EQ(auto_update_poll(now + 100000), 0);
    // The installer was started: the program ends and the next offer is not moved.
    EXPECT_EQ(auto_update_offer_answered(AUTO_UPDATE_DIALOG_END, now), 1);
    EXPECT_EQ(pelmora_options.check_for_updates_next, 0u);
}

TEST_F(UpdateServer, NoAnswerYetKeepsPolling)
{
    auto_update_state = 0;
    pelmora_options.check_for_updates = 1;
    new_version.store(0);
    EXPECT_EQ(auto_update_poll(1000), 0);
    EXPECT_EQ(auto_update_state, 0);
    new_version.store(10500);
    EXPECT_EQ(auto_update_poll(1000), 1);
    EXPECT_EQ(auto_update_poll(1000), 0);
}

TEST_F(UpdateServer, RefusalWaitsADay)
{
    server.set("/current_version.xml", http_ok("<current_version>1.4.2</current_version>"));
    const uint32_t refused_at = 1700000000;
    start_run_and_wait();
    ASSERT_EQ(auto_update_poll(refused_at), 1);
    EXPECT_EQ(auto_update_offer_answered(2, refused_at), 0);
    EXPECT_EQ(pelmora_options.check_for_updates_next, refused_at + 86400u);
    // The new time is in the options file for the next start.
    options_set_defaults();
    ASSERT_EQ(xml_load_options(), 0);
    EXPECT_EQ(pelmora_options.check_for_updates_next, refused_at + 86400u);
    str_copy(pelmora_options.update_server, server.address("").c_str(), sizeof pelmora_options.update_server);

    struct {
        uint32_t now;
        int offered;
    } later_runs[] = {
        {refused_at + 1, 0},
        {refused_at + 86399, 0},
        {refused_at + 86400, 0},
        {refused_at + 86401, 1},
        {refused_at + 200000, 1},
    };
    for (auto &run : later_runs) {
        SCOPED_TRACE(run.now - refused_at);
        start_run_and_wait();
        EXPECT_EQ(auto_update_poll(run.now), run.offered);
        EXPECT_EQ(auto_update_poll(run.now + 86400 * 5), 0);
    }
}

TEST_F(UpdateServer, NothingOfferedWhenCheckingIsOffOrNotNewer)
{
    pelmora_options.check_for_updates = 0;
    server.set("/current_version.xml", http_ok("<current_version>1.4.2</current_version>"));
    auto_update_start();
    EXPECT_EQ(auto_update_state, 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(auto_update_poll(2000000000), 0);
    EXPECT_TRUE(server.requests().empty());

    pelmora_options.check_for_updates = 1;
    server.set("/current_version.xml", http_ok("<current_version>1.4.1</current_version>"));
    start_run_and_wait();
    EXPECT_EQ(auto_update_poll(2000000000), 0);
    EXPECT_EQ(auto_update_state, 2);
}

TEST_F(UpdateServer, Texts)
{
    str_copy(new_version_string, "1.4.2", sizeof new_version_string);
    str_copy(pelmora_options.update_server_name, "updates.test", sizeof pelmora_options.update_server_name);
    struct {
        int code;
        const char *text;
    } cases[] = {
        {-1, "A new version of Pelmora (1.4.2) is available.  Would you like to download it now?"},
        {-2, "Connecting to updates.test..."},
        {AUTO_UPDATE_CONNECTED, "Downloading the latest version from updates.test..."},
        {AUTO_UPDATE_NO_FILE, "Failed to open temporary file."},
        {AUTO_UPDATE_REQUEST_FAILED, "Failed to connect to updates.test."},
        {AUTO_UPDATE_CHUNK, ""},
        {AUTO_UPDATE_COMPLETE, "Download completed.  Starting the installer..."},
    };
    for (auto &c : cases) {
        char out[200];
        if (c.code == -1)
            auto_update_offer_text(out, sizeof out);
        else if (c.code == -2)
            auto_update_connecting_text(out, sizeof out);
        else
            auto_update_status_text(c.code, out, sizeof out);
        EXPECT_STREQ(out, c.text);
    }
    char address[300];
    str_copy(pelmora_options.update_server, "http://u.test/", sizeof pelmora_options.update_server);
    auto_update_server_address("/download.html", address, sizeof address);
    EXPECT_STREQ(address, "http://u.test/download.html");
}

// ---- the download -----------------------------------------------------------------------

struct recorded {
    std::vector<int> codes;
    std::vector<int> chunk_counts;
};

void record_notification(void *context, int code, int value)
{
    recorded *r = (recorded *)context;
    r->codes.push_back(code);
    if (code == AUTO_UPDATE_CHUNK)
        r->chunk_counts.push_back(value);
}

std::vector<std::string> launched;
int record_launch(const char *path)
{
    launched.push_back(path);
    return 0;
}

TEST_F(UpdateServer, InstallerStartsOnlyWhenItsSignatureVerifies)
{
    test_signing_key key, other_key;
    ASSERT_FALSE(key.public_base64.empty());
    std::string installer = "#!/bin/sh\necho installing\n" + std::string(4000, '#') + "\n";
    std::string signature = key.sign(installer);
    ASSERT_EQ(signature.size(), 64u);
    std::string cut = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(installer.size()) + "\r\n\r\n" +
                      installer.substr(0, installer.size() / 2);
    // Twentieths of the length, and one more chunk for the remainder.
    ASSERT_NE(installer.size() % 20, 0u);
    std::vector<int> complete = {AUTO_UPDATE_CONNECTED};
    std::vector<int> chunk_counts;
    for (int i = 1; i <= 21; i++) {
        complete.push_back(AUTO_UPDATE_CHUNK);
        chunk_counts.push_back(i);
    }
    complete.push_back(AUTO_UPDATE_COMPLETE);
    struct {
        const char *name;
        std::string installer_response, signature_response;
        int last_code;
    } cases[] = {
        {"raw signature", http_ok(installer), http_ok(signature), AUTO_UPDATE_COMPLETE},
        {"base64 signature", http_ok(installer), http_ok(test_signing_key::base64(signature) + "\n"), AUTO_UPDATE_COMPLETE},
        {"no signature", http_ok(installer), http_missing, AUTO_UPDATE_SHORT},
        {"empty signature", http_ok(installer), http_ok(""), AUTO_UPDATE_SHORT},
        {"malformed signature", http_ok(installer), http_ok(signature.substr(0, 63)), AUTO_UPDATE_SHORT},
        {"wrong signature", http_ok(installer), http_ok(std::string(64, 'x')), AUTO_UPDATE_SHORT},
        {"signature of another file", http_ok(installer), http_ok(key.sign(installer + " ")), AUTO_UPDATE_SHORT},
        {"signature by another key", http_ok(installer), http_ok(other_key.sign(installer)), AUTO_UPDATE_SHORT},
        {"tampered file", http_ok(installer.substr(0, 100) + "X" + installer.substr(101)), http_ok(signature),
         AUTO_UPDATE_SHORT},
        {"cut short", cut, http_ok(signature), AUTO_UPDATE_SHORT},
        {"one byte short", http_ok(installer).substr(0, http_ok(installer).size() - 1), http_ok(signature),
         AUTO_UPDATE_SHORT},
        {"a byte after its length", http_ok(installer) + "!", http_ok(signature), AUTO_UPDATE_COMPLETE},
        {"shorter than twenty bytes", http_ok("#!/bin/sh\n"), http_ok(key.sign("#!/bin/sh\n")), AUTO_UPDATE_SHORT},
        {"no length", "HTTP/1.1 200 OK\r\n\r\n" + installer, http_ok(signature), AUTO_UPDATE_SHORT},
        {"redirected", "HTTP/1.1 302 Found\r\nLocation: http://elsewhere/\r\n\r\n", http_ok(signature),
         AUTO_UPDATE_REQUEST_FAILED},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        str_copy(pelmora_options.update_public_key, key.public_base64.c_str(), sizeof pelmora_options.update_public_key);
        server.set("/pelmora_setup.exe", c.installer_response);
        server.set("/pelmora_setup.exe.sig", c.signature_response);
        launched.clear();
        auto_update_launch = record_launch;
        recorded r;
        auto_update_check_download_new_version_thread_func(record_notification, &r);
        ASSERT_FALSE(r.codes.empty());
        EXPECT_EQ(r.codes.back(), c.last_code);
        std::string path = folder.file("tmp/pelmora_setup.exe");
        EXPECT_STREQ(auto_update_file_name, path.c_str());
        struct stat st;
        if (c.last_code == AUTO_UPDATE_COMPLETE) {
            EXPECT_EQ(r.codes, complete);
            EXPECT_EQ(r.chunk_counts, chunk_counts);
            EXPECT_EQ(read_text(path), installer);
            ASSERT_EQ(stat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
            // What the dialog does on code 5.
            EXPECT_EQ(auto_update_start_installer(), 0);
            EXPECT_EQ(launched, std::vector<std::string>{path});
            ASSERT_EQ(stat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0700u);
        } else {
            EXPECT_NE(stat(path.c_str(), &st), 0) << "the rejected file was left";
            EXPECT_EQ(auto_update_start_installer(), 1);
            EXPECT_TRUE(launched.empty());
        }
    }
}

TEST_F(UpdateServer, AFileChangedAfterTheCheckIsNotStarted)
{
    test_signing_key key;
    std::string installer = "#!/bin/sh\nexit 0\n" + std::string(100, '#');
    str_copy(pelmora_options.update_public_key, key.public_base64.c_str(), sizeof pelmora_options.update_public_key);
    server.set("/pelmora_setup.exe", http_ok(installer));
    server.set("/pelmora_setup.exe.sig", http_ok(key.sign(installer)));
    launched.clear();
    auto_update_launch = record_launch;
    recorded r;
    auto_update_check_download_new_version_thread_func(record_notification, &r);
    ASSERT_EQ(r.codes.back(), AUTO_UPDATE_COMPLETE);
    write_text(auto_update_file_name, "#!/bin/sh\nrm -rf ~\n");
    EXPECT_EQ(auto_update_start_installer(), 1);
    EXPECT_TRUE(launched.empty());
}

TEST_F(UpdateServer, NoServerIsARequestFailure)
{
    str_copy(pelmora_options.update_server, server.address("").c_str(), sizeof pelmora_options.update_server);
    server.stop();
    recorded r;
    auto_update_check_download_new_version_thread_func(record_notification, &r);
    EXPECT_EQ(r.codes, std::vector<int>{AUTO_UPDATE_REQUEST_FAILED});
    struct stat st;
    EXPECT_NE(stat(folder.file("tmp/pelmora_setup.exe").c_str(), &st), 0);
}

std::vector<std::string> create_attempts;
int refuse_create(const char *path)
{
    create_attempts.push_back(path);
    return -1;
}

TEST_F(UpdateServer, FoldersAreTriedInOrderAndNoneIsCode1)
{
    server.set("/pelmora_setup.exe", http_ok(std::string(100, 'x')));
    std::string home = folder.file("home");
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    const char *saved_home = getenv("HOME");
    std::string saved = saved_home ? saved_home : "";
    setenv("HOME", home.c_str(), 1);
    create_attempts.clear();
    auto_update_create_file = refuse_create;
    recorded r;
    auto_update_check_download_new_version_thread_func(record_notification, &r);
    if (saved_home)
        setenv("HOME", saved.c_str(), 1);
    else
        unsetenv("HOME");
    EXPECT_EQ(r.codes, std::vector<int>{AUTO_UPDATE_NO_FILE});
    EXPECT_TRUE(server.requests().empty()) << "asked the server without a file to write";
    // /var/tmp and /tmp are tried when they are safe folders, as they are on any Linux.
    std::vector<std::string> expected = {folder.file("tmp/pelmora_setup.exe"), "/var/tmp/pelmora_setup.exe",
                                         "/tmp/pelmora_setup.exe", home + "/pelmora_setup.exe"};
    EXPECT_EQ(create_attempts, expected);
}

TEST_F(UpdateServer, UnsafeTemporaryFoldersAreSkipped)
{
    std::string open_folder = folder.file("open");
    ASSERT_EQ(mkdir(open_folder.c_str(), 0777), 0);
    ASSERT_EQ(chmod(open_folder.c_str(), 0777), 0);
    std::string sticky = folder.file("sticky");
    ASSERT_EQ(mkdir(sticky.c_str(), 0777), 0);
    ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
    std::string group_open = folder.file("group-open");
    ASSERT_EQ(mkdir(group_open.c_str(), 0770), 0);
    ASSERT_EQ(chmod(group_open.c_str(), 0770), 0);
    std::string group_write_only = folder.file("group-write-only");
    ASSERT_EQ(mkdir(group_write_only.c_str(), 0730), 0);
    ASSERT_EQ(chmod(group_write_only.c_str(), 0730), 0);
    std::string group_sticky = folder.file("group-sticky");
    ASSERT_EQ(mkdir(group_sticky.c_str(), 0770), 0);
    ASSERT_EQ(chmod(group_sticky.c_str(), 01770), 0);
    std::string readable = folder.file("readable");
    ASSERT_EQ(mkdir(readable.c_str(), 0755), 0);
    ASSERT_EQ(chmod(readable.c_str(), 0755), 0);
    struct {
        std::string tmpdir;
        bool first_is_tmpdir;
    } cases[] = {
        {folder.file("tmp"), true},
        {sticky, true},
        {open_folder, false},
        {group_open, false},
        {group_write_only, false},
        {group_sticky, true},
        {readable, true},
        {folder.file("missing"), false},
        {"relative/folder", false},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.tmpdir);
        setenv("TMPDIR", c.tmpdir.c_str(), 1);
        char paths[4][260];
        int total = auto_update_installer_paths(paths, 4);
        ASSERT_GE(total, 1);
        EXPECT_EQ(std::string(paths[0]) == c.tmpdir + "/pelmora_setup.exe", c.first_is_tmpdir) << paths[0];
    }
}

TEST_F(UpdateServer, DefaultLaunchStartsTheFileWithoutAShell)
{
    // A real start of a small program that leaves a mark.
    std::string mark = folder.file("mark");
    std::string program = folder.file("program");
    write_text(program, "#!/bin/sh\necho started > '" + mark + "'\n");
    ASSERT_EQ(chmod(program.c_str(), 0700), 0);
    ASSERT_EQ(auto_update_launch_default(program.c_str()), 0);
    for (int i = 0; i < 500 && read_text(mark).empty(); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(read_text(mark), "started\n");
    EXPECT_NE(auto_update_launch_default(folder.file("no such program").c_str()), 0);
}

// ---- the public key ---------------------------------------------------------------------

TEST(UpdateKey, AWeakOrMalformedKeyFallsBackToTheBuiltInOne)
{
    test_signing_key real;
    unsigned char built_in[SIGNATURE_KEY_SIZE];
    ASSERT_EQ(signature_key_from_base64(options_default_update_public_key, built_in), SIGNATURE_KEY_OK);
    unsigned char real_raw[SIGNATURE_KEY_SIZE];
    ASSERT_EQ(signature_key_from_base64(real.public_base64.c_str(), real_raw), SIGNATURE_KEY_OK);
    std::string identity = test_signing_key::base64(std::string("\x01") + std::string(31, '\0'));
    std::string unreduced = test_signing_key::base64("\xed" + std::string(30, '\xff') + "\x7f");
    struct {
        const char *name;
        std::string configured;
        int fell_back;
        const char *message;
    } cases[] = {
        {"a real key", real.public_base64, 0, nullptr},
        {"all zero", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=", 1, "small order"},
        {"the identity", identity, 1, "small order"},
        {"y not reduced", unreduced, 1, "canonical"},
        {"not base64", "key", 1, "base64"},
        {"empty", "", 1, "base64"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        unsigned char key[SIGNATURE_KEY_SIZE] = {};
        testing::internal::CaptureStderr();
        EXPECT_EQ(auto_update_public_key(c.configured.c_str(), key), c.fell_back);
        std::string said = testing::internal::GetCapturedStderr();
        if (c.fell_back) {
            EXPECT_EQ(memcmp(key, built_in, sizeof key), 0);
            EXPECT_NE(said.find(c.message), std::string::npos) << said;
            EXPECT_NE(said.find("built-in key"), std::string::npos) << said;
        } else {
            EXPECT_EQ(memcmp(key, real_raw, sizeof key), 0);
            EXPECT_EQ(said, "");
        }
    }
}

TEST_F(UpdateServer, AForgedInstallerIsRefusedWithTheAllZeroKey)
{
    // R the identity and S = 0 pass a plain check with the all-zero key for a quarter of
    // all files; none may be started.
    str_copy(pelmora_options.update_public_key, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=",
             sizeof pelmora_options.update_public_key);
    std::string forged(64, '\0');
    forged[0] = 1;
    server.set("/pelmora_setup.exe.sig", http_ok(forged));
    auto_update_launch = record_launch;
    int started = 0;
    for (int i = 0; i < 24; i++) {
        SCOPED_TRACE(i);
        server.set("/pelmora_setup.exe", http_ok("#!/bin/sh\necho forged " + std::to_string(i) + "\n"));
        launched.clear();
        recorded r;
        testing::internal::CaptureStderr();
        auto_update_check_download_new_version_thread_func(record_notification, &r);
        testing::internal::GetCapturedStderr();
        ASSERT_FALSE(r.codes.empty());
        EXPECT_EQ(r.codes.back(), AUTO_UPDATE_SHORT);
        started += auto_update_start_installer() == 0;
    }
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(launched.empty());
}

// ---- bounds of the download ----------------------------------------------------------------

// Notifications taken from any thread.
struct shared_record {
    std::mutex lock;
    std::vector<int> codes;
    std::vector<int> taken() { std::lock_guard<std::mutex> hold(lock); return codes; }
};

void record_shared(void *context, int code, int)
{
    shared_record *r = (shared_record *)context;
    std::lock_guard<std::mutex> hold(r->lock);
    r->codes.push_back(code);
}

// Waits up to five seconds for done().
bool within_5s(const std::function<bool()> &done)
{
    for (int i = 0; i < 500 && !done(); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

int64_t file_size(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (int64_t)st.st_size : -1;
}

const std::string length_head(size_t length)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

TEST_F(UpdateServer, TheBodyEndsAtItsLength)
{
    test_signing_key key;
    str_copy(pelmora_options.update_public_key, key.public_base64.c_str(), sizeof pelmora_options.update_public_key);
    struct {
        const char *name;
        size_t length;
        size_t block;
    } cases[] = {
        {"74 bytes declared", 74, 4096},
        {"one twentieth short of a block", 20 * 1000 - 1, 1000},
        {"longer than the copy block", 100000, 65536},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The server goes on sending the same bytes after the declared length.
        std::string installer(c.length, 'x');
        server.set_endless("/pelmora_setup.exe", length_head(c.length), c.block, 0, 1 << 20);
        server.set("/pelmora_setup.exe.sig", http_ok(key.sign(installer)));
        recorded r;
        auto_update_check_download_new_version_thread_func(record_notification, &r);
        ASSERT_FALSE(r.codes.empty());
        EXPECT_EQ(r.codes.back(), AUTO_UPDATE_COMPLETE);
        EXPECT_EQ(read_text(auto_update_file_name), installer) << "more than the body was kept";
        EXPECT_LE(r.chunk_counts.size(), 40u);
        unlink(auto_update_file_name);
    }
}

TEST_F(UpdateServer, ADribblingServerMeetsTheDeadlines)
{
    // A byte every 20 ms for 400 bytes would take 8 s; the deadlines end it long before.
    auto_update_check_limit_ms = 300;
    auto_update_download_limit_ms = 300;
    server.set_endless("/current_version.xml", "HTTP/1.1 200 OK\r\nX-Slow: ", 1, 20, 400);
    ASSERT_EQ(auto_update_check_for_updates(), 0);
    EXPECT_TRUE(within_5s([] { return auto_update_check_finished.load() == 1; }));
    EXPECT_EQ(new_version.load(), 0);
    EXPECT_TRUE(within_5s([&] { return server.hang_ups() == 1; })) << "the check waited for the whole head";

    server.set_endless("/pelmora_setup.exe", length_head(100000), 1, 20, 400);
    recorded r;
    auto_update_check_download_new_version_thread_func(record_notification, &r);
    ASSERT_FALSE(r.codes.empty());
    EXPECT_EQ(r.codes.back(), AUTO_UPDATE_SHORT);
    EXPECT_EQ(file_size(folder.file("tmp/pelmora_setup.exe")), -1) << "the partial file was left";
    EXPECT_TRUE(within_5s([&] { return server.hang_ups() == 2; })) << "the download waited for the whole body";
    auto_update_check_limit_ms = 60000;
    auto_update_download_limit_ms = 600000;
}

// Cancel in the dialog, and the shutdown that SIGTERM leads to, both stop a download that
// is under way and leave no partial file; nothing is notified after them.
TEST_F(UpdateServer, CancelAndShutdownStopTheDownloadAndDeleteItsFile)
{
    struct {
        const char *name;
        bool through_the_dialog;
    } cases[] = {
        {"Cancel", true},
        {"shutdown", false},
    };
    const std::string partial = folder.file("tmp/pelmora_setup.exe");
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        // 10 MB declared, 1000 bytes every 10 ms: 100 s to complete.
        server.set_endless("/pelmora_setup.exe", length_head(10000000), 1000, 10, 10000000);
        int hang_ups = server.hang_ups();
        shared_record r;
        dialog_update_connect();   // as start-up does
        update_dialog_state dialog;
        update_dialog_open(&dialog);
        update_dialog_download(&dialog, record_shared, &r);
        ASSERT_EQ(dialog.result, 0);
        ASSERT_TRUE(within_5s([&] { return file_size(partial) > 0; }));
        if (c.through_the_dialog) {
            update_dialog_cancel(&dialog);
            EXPECT_EQ(dialog.result, 2);
        } else {
            auto_update_stop();
            EXPECT_EQ(file_size(partial), -1) << "the shutdown left the partial file";
        }
        size_t told = r.taken().size();
        EXPECT_TRUE(within_5s([&] { return server.hang_ups() == hang_ups + 1; })) << "the transfer went on";
        EXPECT_TRUE(within_5s([&] { return file_size(partial) == -1; })) << "the partial file was left";
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(file_size(partial), -1);
        EXPECT_EQ(r.taken().size(), told) << "notified after the end";
    }
}

}  // namespace
