// Standard streams that lead to the null device count as redirected: opening the console makes no
// console window and keeps those handles, output there vanishes without error, and a handle is
// taken for the null device only when it really leads there.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "null_device.h"
#include "win32_console.h"

namespace {

using kestrun::win32::leadsToNullDevice;
using kestrun::win32::OwnedHandle;
using kestrun::win32::Win32Console;

HANDLE openNul() {
    return ::CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
}

// Points standard input and output at NUL for one test and puts the process's handles back after.
class StandardStreamsOnNul : public ::testing::Test {
protected:
    void SetUp() override {
        nul_.reset(openNul());
        ASSERT_TRUE(nul_.valid());
        ASSERT_TRUE(::SetStdHandle(STD_OUTPUT_HANDLE, nul_.get()));
        ASSERT_TRUE(::SetStdHandle(STD_INPUT_HANDLE, nul_.get()));
    }
    void TearDown() override {
        ::SetStdHandle(STD_OUTPUT_HANDLE, savedOutput_);
        ::SetStdHandle(STD_INPUT_HANDLE, savedInput_);
    }

    HANDLE nul() const { return nul_.get(); }

private:
    HANDLE savedOutput_ = ::GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE savedInput_ = ::GetStdHandle(STD_INPUT_HANDLE);
    OwnedHandle nul_;
};

TEST_F(StandardStreamsOnNul, OpeningTheConsoleMakesNoWindowAndKeepsTheHandles) {
    const HWND windowBefore = ::GetConsoleWindow();
    Win32Console console;
    console.open();

    // A console made for either stream would show a window and take over its standard handle.
    EXPECT_EQ(::GetConsoleWindow(), windowBefore);
    EXPECT_EQ(::GetStdHandle(STD_OUTPUT_HANDLE), nul());
    EXPECT_EQ(::GetStdHandle(STD_INPUT_HANDLE), nul());

    // Text (more than one write's piece) vanishes; the screen operations and key polling find no
    // console and do nothing.
    const std::string text(20000, 'x');
    console.write(text.data(), text.size());
    console.clear();
    console.setCursor(3, 4);
    console.setAttribute(0x1F);
    EXPECT_EQ(console.pollKey(false), 0);
    EXPECT_EQ(::GetConsoleWindow(), windowBefore);

    console.close();
    EXPECT_EQ(::GetStdHandle(STD_OUTPUT_HANDLE), nul());
    EXPECT_EQ(::GetStdHandle(STD_INPUT_HANDLE), nul());
    // The handle still works: the console neither closed nor replaced it.
    DWORD written = 0;
    EXPECT_TRUE(::WriteFile(nul(), "abc", 3, &written, nullptr));
    EXPECT_EQ(written, 3u);
    char byte;
    DWORD read = 99;
    EXPECT_TRUE(::ReadFile(nul(), &byte, 1, &read, nullptr));
    EXPECT_EQ(read, 0u);
}

TEST(NullDevice, OnlyHandlesOnTheNullDeviceLeadThere) {
    char folder[MAX_PATH];
    char path[MAX_PATH];
    ASSERT_NE(::GetTempPathA(sizeof folder, folder), 0u);
    ASSERT_NE(::GetTempFileNameA(folder, "nul", 0, path), 0u);
    OwnedHandle file;
    file.reset(::CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    ASSERT_TRUE(file.valid());
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    ASSERT_TRUE(::CreatePipe(&readEnd, &writeEnd, nullptr, 0));
    OwnedHandle pipeRead, pipeWrite, nul;
    pipeRead.reset(readEnd);
    pipeWrite.reset(writeEnd);
    nul.reset(openNul());
    ASSERT_TRUE(nul.valid());

    const struct {
        const char* what;
        HANDLE handle;
        bool expected;
    } cases[] = {
        {"NUL", nul.get(), true},
        {"a disk file", file.get(), false},
        {"the read end of a pipe", pipeRead.get(), false},
        {"the write end of a pipe", pipeWrite.get(), false},
        {"no handle", nullptr, false},
        {"the invalid handle", INVALID_HANDLE_VALUE, false},
    };
    for (const auto& c : cases) EXPECT_EQ(leadsToNullDevice(c.handle), c.expected) << c.what;
}

}  // namespace
