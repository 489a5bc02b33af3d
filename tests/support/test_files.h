// Small file helpers shared by the engine tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

// A fresh directory removed with everything in it when the test ends.
class TempDir {
public:
    // The directory name is built from the running test's suite and test names, so a leftover
    // directory can be traced to its test. A random number is appended so that repeated or
    // parallel runs of one test don't share a directory.
    TempDir()
    {
        std::random_device random;
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "velmora-";
        if (info)
            name += std::string(info->test_suite_name()) + "-" + info->name();
        // Parameterised test names contain '/', which would otherwise split the name into nested
        // directories under the temp path.
        for (char& c : name)
            if (c == '/')
                c = '_';
        path_ = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    // Copies are forbidden because each copy's destructor would remove the same directory.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void WriteFile(const std::filesystem::path& file, std::string_view bytes)
{
    // trunc drops any earlier content. binary writes the bytes unchanged on platforms that
    // translate line ends.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadWholeFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
