// File helpers shared by the tests: whole-file reads and writes, and a temporary folder
// that removes itself with everything in it.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

inline std::string read_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes text exactly (NUL bytes included), making the parent folders first.
inline void write_text(const std::string &path, const std::string &text)
{
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), (std::streamsize)text.size());
}

// A fresh folder under /tmp for one test; empty path when it could not be made.
struct test_temp_folder {
    std::string path;
    explicit test_temp_folder(const char *prefix = "pelmora-test")
    {
        std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~test_temp_folder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    test_temp_folder(const test_temp_folder &) = delete;
    test_temp_folder &operator=(const test_temp_folder &) = delete;
    std::string file(const std::string &name) const { return path + "/" + name; }
};

// The names of the entries of folder (files and folders, no "." or "..").
inline std::set<std::string> names_in(const std::string &folder)
{
    std::set<std::string> names;
    for (auto &e : std::filesystem::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}
