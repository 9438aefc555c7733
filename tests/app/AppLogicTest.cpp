// Window-free logic of the program shell: command line, executable name,
// the setup dialog's choice, recent-file list and the file messages.
#include <cerrno>
#include <gtest/gtest.h>

#include "app/ChannelChoice.h"
#include "app/CommandLine.h"
#include "app/ExecutableName.h"
#include "document/FileErrorMessage.h"
#include "document/RecentFileList.h"

namespace {

// Each case pairs an argument list with the expected parse: any of the three spellings of the
// switch, alone, sets unregister, while a path that merely starts or ends with Unregister is taken
// as the data file.
TEST(CommandLine, SwitchesCountOnlyAsWholeArguments) {
    struct Case {
        std::vector<std::string> args;
        bool unregister;
        std::string file;
    };
    // The sixth case shows that quotes around a path are stripped and only the first file is kept;
    // in the seventh, /Embedding is passed over rather than taken as the file.
    const Case cases[] = {
        {{"/Unregister"}, true, ""},
        {{"-unregserver"}, true, ""},
        {{"--UNREGISTER"}, true, ""},
        {{"/Unregister/data.sl"}, false, "/Unregister/data.sl"},   // an absolute path
        {{"/home/u/Unregister"}, false, "/home/u/Unregister"},
        {{"\"/tmp/a b.sl\"", "/tmp/second.sl"}, false, "/tmp/a b.sl"},
        {{"/Embedding", "/tmp/x.sl"}, false, "/tmp/x.sl"},
        {{"--simulate"}, false, ""},
    };
    for (const Case& c : cases) {
        const sltx::CommandLine parsed = sltx::ParseCommandLine(c.args);
        // The first argument labels a failing case, since the cases carry no names.
        EXPECT_EQ(parsed.unregister, c.unregister) << c.args[0];
        EXPECT_EQ(parsed.dataFile, c.file) << c.args[0];
    }
    // The table has no column for --simulate, so it is checked here, with a file after it.
    EXPECT_TRUE(sltx::ParseCommandLine({"--simulate", "/tmp/x.sl"}).simulate);
}

// Choices 0 to 9 are COM1 to COM10, so port is choice plus one, and a board choice (10 and up)
// gives port 0; baudIndex 0 means 9600 and 1 means 115200, even for boards.
TEST(ChannelChoice, GivesThePortAndBaudRateOrTheBoardsLibrary) {
    struct Case {
        int choice;
        int baudIndex;
        bool cameraLink;
        int port;
        int baud;
        std::string library;
    };
    const Case cases[] = {
        {0, 0, false, 1, 9600, ""},
        {9, 1, false, 10, 115200, ""},   // COM10, the last port
        {10, 1, true, 0, 115200, "clseremc.dll"},
        {11, 0, true, 0, 9600, "clsermtx.dll"},
        {12, 0, true, 0, 9600, "typed.so"},     // Other Factory: the library as typed
    };
    for (const Case& c : cases) {
        sltx::ChannelChoice chosen;
        chosen.choice = c.choice;
        chosen.baudIndex = c.baudIndex;
        // Every case sets a typed path, but only choice 12 hands it back; the two fixed boards
        // name their own libraries.
        chosen.libraryPath = "typed.so";
        EXPECT_EQ(chosen.IsCameraLink(), c.cameraLink) << c.choice;
        EXPECT_EQ(chosen.ComPort(), c.port) << c.choice;
        EXPECT_EQ(chosen.BaudRate(), c.baud) << c.choice;
        if (c.cameraLink) {
            EXPECT_EQ(chosen.CameraLinkLibrary(), c.library) << c.choice;
        }
    }
}

// The base name drops the folder after either slash or backslash, and the .EXE extension in any
// case; developer mode needs the whole name, so a trailing 2 fails.
TEST(ExecutableName, DeveloperModeByBaseNameInAnyCase) {
    EXPECT_EQ(sltx::ExecutableBaseName("/usr/bin/sltx-remote"), "sltx-remote");
    EXPECT_EQ(sltx::ExecutableBaseName("./build/Vantor engineer mode"), "Vantor engineer mode");
    EXPECT_EQ(sltx::ExecutableBaseName("C:\\x\\Vantor engineer mode.EXE"), "Vantor engineer mode");
    EXPECT_TRUE(sltx::IsDeveloperMode("VANTOR Engineer MODE"));
    EXPECT_FALSE(sltx::IsDeveloperMode("Vantor engineer mode2"));
    EXPECT_FALSE(sltx::IsDeveloperMode("sltx-remote"));
}

// Trace: after a, b, c, d the list is d c b a; adding b again moves it to the front (b d c a), and
// adding e pushes a out at the limit of four.
TEST(RecentFileList, MostRecentFirstWithoutDuplicatesAtMostFour) {
    sltx::RecentFileList list;
    for (const char* p : {"/a.sl", "/b.sl", "/c.sl", "/d.sl", "/b.sl", "/e.sl"}) list.Add(p);
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/e.sl", "/b.sl", "/d.sl", "/c.sl"}));
    list.Remove(1);
    EXPECT_EQ(list.Entries().size(), 3u);
    // Assign drops empty entries and repeats, keeping the first of each in order.
    list.Assign({"/x.sl", "", "/x.sl", "/y.sl"});
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/x.sl", "/y.sl"}));
}

// A long path keeps its first folder, then ..., then the file name; if the file name alone is over
// thirty characters, only the name is returned.
TEST(RecentFileList, AbbreviatesLongPathsToThirtyCharacters) {
    EXPECT_EQ(sltx::RecentFileList::Abbreviate("/home/u/a.sl"), "/home/u/a.sl");
    EXPECT_EQ(sltx::RecentFileList::Abbreviate("/home/someone/projects/camera/settings.sl"), "/home/.../settings.sl");
    const std::string longName(40, 'n');
    EXPECT_EQ(sltx::RecentFileList::Abbreviate("/home/" + longName), longName);
    EXPECT_LE(sltx::RecentFileList::Abbreviate("/averyveryverylongfolder/x/y/z/file.sl").size(), 30u);
}

// The error number and the action choose the text: ENOENT reads differently for Open and Save, and
// an unlisted number such as EIO gets the plain failure line for its action.
TEST(FileErrorMessage, FollowsTheSystemError) {
    using sltx::FileAction;
    struct Case {
        int error;
        FileAction action;
        const char* text;
    };
    const Case cases[] = {
        {ENOENT, FileAction::Open, "/d/f.sl was not found."},
        {ENOENT, FileAction::Save,
         "/d/f.sl\nCannot find this file.\nPlease verify that the correct path and file name are given."},
        {EACCES, FileAction::Open, "Access to /d/f.sl was denied."},
        {ENOSPC, FileAction::Save, "Destination disk drive is full."},
        {EROFS, FileAction::Save, "Unable to write to /d/f.sl, it is read-only or opened by someone else."},
        {EIO, FileAction::Open, "Failed to open document."},
        {EIO, FileAction::Save, "Failed to save document."},
    };
    for (const Case& c : cases) EXPECT_EQ(sltx::FileErrorMessage(c.error, "/d/f.sl", c.action), c.text) << c.error;
    // The % in the file name must come through unchanged.
    EXPECT_EQ(sltx::FileTypeMismatchMessage("a%2.sl"),
              "File type mismatch.\nFile \"a%2.sl\" does not contain data for  SL-TX(R)700_900NCK apprication.");
}

} // namespace
