// Environment variables a test changes for its own run and puts back afterwards.
#pragma once
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

// Records a variable's state before each change and puts the states back in the destructor, so
// changes last as long as the object.
struct test_env {
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved;
    void set(const char *name, const std::string &value)
    {
        const char *old = getenv(name);
        saved.push_back({name, {old != nullptr, old ? old : ""}});
        setenv(name, value.c_str(), 1);
    }
    void unset(const char *name)
    {
        const char *old = getenv(name);
        saved.push_back({name, {old != nullptr, old ? old : ""}});
        unsetenv(name);
    }
    ~test_env()
    {
        // Newest first, so repeated changes unwind: from 1, setting 2 then 3 saves 1 and 2, and
        // restoring ends at 1.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            if (it->second.first)
                setenv(it->first.c_str(), it->second.second.c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }
};
