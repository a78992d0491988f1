// Fixture files of other tools, kept in tests/data with their licence notes.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

// The path of a file under tests/data, e.g. FixturePath("x/test_cube_text.x").
inline std::string FixturePath(const std::string& name) { return std::string(KAV_TESTDATA_DIR) + "/" + name; }

// The bytes of a file; a missing or unreadable file fails the calling test
// with its path and gives empty bytes (callers check sizes before indexing).
inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

inline std::string ReadFixture(const std::string& name) { return ReadFileBytes(FixturePath(name)); }
