// The operations that wait for another program to let go of one of our
// files: a brief hold is waited out (and reported), a hold past the bound
// fails naming the file, and what can never work fails at once.
#include "common/held_files.h"

#include <gtest/gtest.h>
#include <sddl.h>

#include <chrono>
#include <thread>

#include "common/files.h"
#include "common/text.h"
#include "common/win_handle.h"
#include "tests/support/error_message.h"
#include "tests/support/test_folder.h"

namespace quellmark {
namespace {

using namespace std::chrono_literals;
using testing::errorMessage;
using testing::TestFolder;
namespace fs = std::filesystem;

// Opens path as a scanner does (reading, sharing reading only, or as given)
// and lets go after holdFor, on a thread of its own.
class Holder {
public:
    Holder(const fs::path& path, std::chrono::milliseconds holdFor, DWORD share = FILE_SHARE_READ)
        : handle_(CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                              nullptr)),
          thread_([this, holdFor] {
              std::this_thread::sleep_for(holdFor);
              handle_.reset();
          }) {}
    ~Holder() { thread_.join(); }
    bool holds() const { return static_cast<bool>(handle_); }

private:
    UniqueHandle handle_;
    std::thread thread_;
};

struct Waits {
    std::vector<std::pair<fs::path, std::chrono::milliseconds>> seen;
    FilePatience patience(std::chrono::milliseconds limit) {
        return {limit, [this](const fs::path& file, std::chrono::milliseconds waited) { seen.push_back({file, waited}); }};
    }
};

TEST(HeldFilesTest, ABriefHoldIsWaitedOutAndReported) {
    TestFolder folder;
    const fs::path from = folder / L"QuellmarkVantorel.exe";
    const fs::path to = folder / L"placed.exe";
    writeFileAtomic(from, "linked");
    Waits waits;
    {
        Holder scanner(from, 300ms);
        ASSERT_TRUE(scanner.holds());
        EXPECT_EQ(moveFileWaiting(from, to, MOVEFILE_REPLACE_EXISTING, waits.patience(5000ms)), 0u);
    }
    EXPECT_EQ(readFileBytes(to), "linked");
    ASSERT_EQ(waits.seen.size(), 1u);
    EXPECT_EQ(waits.seen[0].first, from);
    EXPECT_GE(waits.seen[0].second, 200ms);
    // Nothing held, nothing reported.
    EXPECT_EQ(moveFileWaiting(to, from, MOVEFILE_REPLACE_EXISTING, waits.patience(5000ms)), 0u);
    EXPECT_EQ(waits.seen.size(), 1u);
}

TEST(HeldFilesTest, AHoldPastTheBoundFailsNamingTheHeldFile) {
    TestFolder folder;
    const fs::path from = folder / L"new.bin";
    const fs::path to = folder / L"old.bin";
    writeFileAtomic(from, "new");
    writeFileAtomic(to, "old");
    Holder reader(to, 3000ms);
    const DWORD error = moveFileWaiting(from, to, MOVEFILE_REPLACE_EXISTING, {300ms, {}});
    EXPECT_TRUE(heldByAnother({to, from}, error)) << error;
    EXPECT_EQ(fileFailureMessage("Cannot place it", {to, from}, error),
              "Cannot place it: " + pathToUtf8(to) +
                  " is held by another program. A virus scan, the search indexer or a sync or backup program may "
                  "still be reading it: wait until it is done, then try again.");
    EXPECT_EQ(readFileBytes(to), "old");
}

// What no wait can change fails at once and keeps the caller's message.
TEST(HeldFilesTest, AReadOnlyFileIsNotWaitedFor) {
    TestFolder folder;
    const fs::path stamp = folder / L"build-stamp.json";
    writeFileAtomic(stamp, "{}");
    SetFileAttributesW(stamp.c_str(), FILE_ATTRIBUTE_READONLY);
    Waits waits;
    const DWORD error = removeFileWaiting(stamp, waits.patience(10000ms));
    EXPECT_TRUE(waits.seen.empty());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(heldByAnother({stamp}, error));
    EXPECT_EQ(fileFailureMessage("Cannot remove it", {stamp}, error), "Cannot remove it");
    SetFileAttributesW(stamp.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Sets an object's DACL from its text form (SDDL); true when it took.
bool setDacl(const fs::path& path, const wchar_t* sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr)) return false;
    const bool set = SetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, descriptor) != 0;
    LocalFree(descriptor);
    return set;
}

// What another program's hold does not cause is not waited out: a folder
// in the target's place, a folder given to a file removal and a hidden
// destination of a copy each fail at once.
TEST(HeldFilesTest, APermanentRefusalFailsAtOnceWithItsOwnCause) {
    TestFolder folder;
    const fs::path linked = folder / L"linked.exe";
    writeFileAtomic(linked, "linked");
    Waits waits;

    const fs::path folderInPlace = folder / L"QuellmarkVantorel.exe";
    fs::create_directories(folderInPlace / L"inside");
    const DWORD ontoFolder = moveFileWaiting(linked, folderInPlace, MOVEFILE_REPLACE_EXISTING, waits.patience(10000ms));
    EXPECT_NE(ontoFolder, 0u);
    EXPECT_FALSE(heldByAnother({folderInPlace, linked}, ontoFolder));
    EXPECT_EQ(removeFileWaiting(folderInPlace, waits.patience(10000ms)), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    // Windows refuses to overwrite a hidden file with access denied (Wine
    // overwrites it): that refusal is no hold, so a copy never waits on it.
    const fs::path hidden = folder / L"hidden.toml";
    writeFileAtomic(hidden, "hidden");
    SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN);
    EXPECT_FALSE(heldByAnother({hidden, linked}, ERROR_ACCESS_DENIED));

    EXPECT_TRUE(waits.seen.empty());
    EXPECT_EQ(readFileBytes(linked), "linked");
}

// A target whose permissions refuse deletion (its own DACL, and its
// folder's, which would otherwise grant it) fails at once. Wine keeps a
// DACL but does not enforce it on files: there the test has nothing to see.
TEST(HeldFilesTest, ATargetWhosePermissionsRefuseUsFailsAtOnce) {
    TestFolder folder;
    const fs::path linked = folder / L"linked.exe";
    writeFileAtomic(linked, "linked");
    const fs::path locked = folder / L"locked";
    const fs::path refused = locked / L"placed.exe";
    writeFileAtomic(refused, "old");
    ASSERT_TRUE(setDacl(refused, L"D:P(D;;SD;;;WD)(A;;FA;;;WD)"));
    ASSERT_TRUE(setDacl(locked, L"D:P(D;;DC;;;WD)(A;;FA;;;WD)"));
    const bool enforced =
        !UniqueHandle(CreateFileW(refused.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
    Waits waits;
    const DWORD denied = enforced ? moveFileWaiting(linked, refused, MOVEFILE_REPLACE_EXISTING, waits.patience(10000ms))
                                  : 0;
    setDacl(locked, L"D:P(A;OICI;FA;;;WD)");
    setDacl(refused, L"D:P(A;;FA;;;WD)");
    if (!enforced) GTEST_SKIP() << "file DACLs are not enforced here";
    EXPECT_EQ(denied, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(waits.seen.empty());
    EXPECT_EQ(readFileBytes(refused), "old");
}

// A removal's failure keeps the system's text, and adds who holds the file
// when another program does.
TEST(HeldFilesTest, AFileErrorMessageKeepsTheSystemsTextAndNamesAHolder) {
    TestFolder folder;
    const fs::path stays = folder / L"cache" / L"kernel.bin";
    writeFileAtomic(stays, "module");
    const std::string what = "Cannot remove " + pathToUtf8(stays);
    SetFileAttributesW(stays.c_str(), FILE_ATTRIBUTE_READONLY);
    const std::string denied = fileErrorMessage(what, {stays}, ERROR_ACCESS_DENIED);
    SetFileAttributesW(stays.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(denied.starts_with(what + ": ")) << denied;
    EXPECT_TRUE(denied.ends_with("(error 5)")) << denied;
    EXPECT_GT(denied.size(), what.size() + 2 + std::string("(error 5)").size()) << "no system text: " << denied;

    Holder sync(stays, 2000ms);
    const DWORD error = removeFileWaiting(stays, {300ms, {}});
    const std::string held = fileErrorMessage(what, {stays}, error);
    EXPECT_TRUE(held.starts_with(what + ": ")) << held;
    EXPECT_TRUE(held.ends_with(". " + pathToUtf8(stays) +
                               " is held by another program. A virus scan, the search indexer or a sync or backup "
                               "program may still be reading it: wait until it is done, then try again."))
        << held;
}

// A leftover that another program keeps open for reading and writing (not
// deleting) is overwritten in place; a missing source says why.
TEST(HeldFilesTest, ACopyOverwritesADestinationHeldOpen) {
    TestFolder folder;
    const fs::path source = folder / L"game.toml";
    const fs::path stale = folder / L"work" / L"game.toml";
    writeFileAtomic(source, "fresh");
    writeFileAtomic(stale, "stale and longer");
    {
        Holder editor(stale, 100ms, FILE_SHARE_READ | FILE_SHARE_WRITE);
        copyFileReplacing(source, stale, {1000ms, {}});
    }
    EXPECT_EQ(readFileBytes(stale), "fresh");
    const fs::path missing = folder / L"missing.toml";
    EXPECT_EQ(errorMessage([&] { copyFileReplacing(missing, stale, {1000ms, {}}); }).rfind(
                  "Cannot copy " + pathToUtf8(missing) + " to " + pathToUtf8(stale) + ": ", 0),
              0u);
}

// A tree goes whole once its held files are let go; one held past the bound
// stays, named, and everything else is gone.
TEST(HeldFilesTest, ATreeWaitsForItsHeldFilesAndNamesTheOneThatStays) {
    TestFolder folder;
    const fs::path work = folder / L"work";
    writeFileAtomic(work / L"obj" / L"main.o", "o");
    writeFileAtomic(work / L"generated" / L"main.c", "c");
    writeFileAtomic(work / L"game.toml", "toml");
    {
        Holder scanner(work / L"obj" / L"main.o", 300ms);
        EXPECT_FALSE(removeTreeWaiting(work, {5000ms, {}}).error);
    }
    EXPECT_FALSE(fs::exists(work));

    writeFileAtomic(work / L"generated" / L"main.c", "c");
    writeFileAtomic(work / L"game.toml", "toml");
    Holder sync(work / L"game.toml", 3000ms);
    const TreeRemoval removal = removeTreeWaiting(work, {300ms, {}});
    EXPECT_EQ(removal.stayed, work / L"game.toml");
    EXPECT_EQ(removal.error, windowsError(ERROR_SHARING_VIOLATION)) << removal.error.message();
    EXPECT_FALSE(fs::exists(work / L"generated"));
}

// A file where a folder is to be removed goes alone; one that stays is
// named with Windows' error. A code of the C library (from listing a
// folder) keeps its own words: Windows' text for the same number would be
// another error altogether.
TEST(HeldFilesTest, ARemovalSaysItsErrorInItsOwnWords) {
    TestFolder folder;
    const fs::path inPlace = folder / L"kernel-run";
    writeFileAtomic(inPlace, "a file");
    EXPECT_FALSE(removeTreeWaiting(inPlace, {300ms, {}}).error);
    EXPECT_FALSE(fs::exists(inPlace));

    writeFileAtomic(inPlace, "a read-only file");
    SetFileAttributesW(inPlace.c_str(), FILE_ATTRIBUTE_READONLY);
    const TreeRemoval removal = removeTreeWaiting(inPlace, {300ms, {}});
    const std::string what = "Cannot remove " + pathToUtf8(inPlace);
    const std::string denied = fileErrorMessage(what, {inPlace}, removal.error);
    SetFileAttributesW(inPlace.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(removal.stayed, inPlace);
    EXPECT_EQ(removal.error, windowsError(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(denied.starts_with(what + ": ") && denied.ends_with("(error 5)")) << denied;

    const std::error_code notAFolder = std::make_error_code(std::errc::not_a_directory);
    EXPECT_EQ(fileErrorMessage(what, {inPlace}, notAFolder), what + ": " + notAFolder.message());
    EXPECT_EQ(errorText(notAFolder).find("(error"), std::string::npos) << errorText(notAFolder);
    EXPECT_NE(errorText(notAFolder), errorText(windowsError(static_cast<DWORD>(notAFolder.value()))));
}

// A move refused by one of its two files: the source is asked first, then
// the target. The wait line and the message name the file that refused,
// and only another program's hold is waited for.
TEST(HeldFilesTest, ARefusedMoveNamesTheFileThatRefused) {
    enum class Hold { None, WithoutDeleteSharing, SharingDeletion, WhileDeleted };
    struct Case {
        const char* name;
        Hold source;
        bool earlierGame;  // a file in the target's place (else none)
        bool folderInPlace;
        Hold target;
        bool held;
        bool namesSource;
    };
    const Case cases[] = {
        {"new game held, earlier game in place", Hold::WithoutDeleteSharing, true, false, Hold::None, true, true},
        {"new game held, first build", Hold::WithoutDeleteSharing, false, false, Hold::None, true, true},
        {"both held", Hold::WithoutDeleteSharing, true, false, Hold::WithoutDeleteSharing, true, true},
        {"earlier game held", Hold::None, true, false, Hold::WithoutDeleteSharing, true, false},
        {"earlier game read by a reader sharing deletion", Hold::None, true, false, Hold::SharingDeletion, true, false},
        {"earlier game being deleted", Hold::None, true, false, Hold::WhileDeleted, true, false},
        {"folder in the game's place", Hold::None, false, true, Hold::None, false, false},
    };
    const auto hold = [](Hold how, const fs::path& path) {
        const DWORD everything = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        UniqueHandle handle;
        if (how == Hold::WithoutDeleteSharing) {
            handle.reset(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        } else if (how == Hold::SharingDeletion) {
            handle.reset(CreateFileW(path.c_str(), GENERIC_READ, everything, nullptr, OPEN_EXISTING, 0, nullptr));
        } else if (how == Hold::WhileDeleted) {
            // Its name stays, refusing every open, until the handle closes.
            handle.reset(CreateFileW(path.c_str(), DELETE, everything, nullptr, OPEN_EXISTING, 0, nullptr));
            FILE_DISPOSITION_INFO disposition{TRUE};
            if (handle && !SetFileInformationByHandle(handle.get(), FileDispositionInfo, &disposition, sizeof disposition)) {
                handle.reset();
            }
        }
        return handle;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        const fs::path source = folder / L"work" / L"QuellmarkVantorel.exe";
        const fs::path target = folder / L"game" / L"QuellmarkVantorel.exe";
        writeFileAtomic(source, "new");
        if (c.earlierGame) writeFileAtomic(target, "old");
        if (c.folderInPlace) fs::create_directories(target / L"inside");
        const UniqueHandle sourceHolder = hold(c.source, source);
        const UniqueHandle targetHolder = hold(c.target, target);
        ASSERT_EQ(static_cast<bool>(sourceHolder), c.source != Hold::None);
        ASSERT_EQ(static_cast<bool>(targetHolder), c.target != Hold::None);

        Waits waits;
        const DWORD error = moveFileWaiting(source, target, MOVEFILE_REPLACE_EXISTING, waits.patience(300ms));
        EXPECT_NE(error, 0u);
        EXPECT_EQ(heldByAnother({target, source}, error), c.held) << error;
        const fs::path named = c.namesSource ? source : target;
        if (c.held) {
            ASSERT_EQ(waits.seen.size(), 1u);
            EXPECT_EQ(waits.seen[0].first, named);
            EXPECT_EQ(fileFailureMessage("Cannot place it", {target, source}, error),
                      "Cannot place it: " + pathToUtf8(named) +
                          " is held by another program. A virus scan, the search indexer or a sync or backup program "
                          "may still be reading it: wait until it is done, then try again.");
        } else {
            EXPECT_TRUE(waits.seen.empty());
            EXPECT_EQ(fileFailureMessage("Cannot place it", {target, source}, error), "Cannot place it");
        }
        EXPECT_EQ(readFileBytes(source), "new");
    }
}

}  // namespace
}  // namespace quellmark
