/*
 * Gives each test its own empty folder under the system temp directory, named from the process id,
 * the suite name and the test name so that concurrent processes and different tests never share
 * one. SetUp clears anything a previous run left there and recreates the folder, TearDown deletes
 * it, and Path, Write and Read address files inside it.
 */
#pragma once
// A fresh folder per test for the settings-file tests, removed afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class AppTestFolder : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("fw-app-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // Restores the owner's permissions before deleting, so remove_all can still empty a folder
        // that a test made read-only or unlistable.
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
        std::filesystem::remove_all(dir_);
    }
    std::wstring Path(const char* name) const { return (dir_ / name).wstring(); }
    void Write(const char* name, const std::string& bytes) const {
        // The stream is a temporary, so it flushes and closes at the end of this statement and the
        // bytes are on disk before the next call; binary mode writes them unchanged.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    std::string Read(const char* name) const {
        std::ifstream f(dir_ / name, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    std::filesystem::path dir_;
};
