// The two folders both programs work from: the installation folder (the one
// holding the running executable) and the per-user data folder under the
// user's local application data. Neither is ever asked of the user.
#pragma once

#include <filesystem>

namespace quellmark {

std::filesystem::path executablePath();
// Only computes the path; whoever writes below it creates what it needs.
std::filesystem::path userDataFolder();
// The user's local application data folder and profile folder; fail with
// "Cannot locate <which> folder".
std::filesystem::path localAppDataFolder();
std::filesystem::path profileFolder();
// The folders of the system and of every account that no program's own
// folder may be: the Windows folder, the program-files folders and the
// folder that holds the profiles. Fails like the ones above.
std::filesystem::path windowsFolder();
std::filesystem::path programFilesFolder();
std::filesystem::path programFilesX86Folder();
std::filesystem::path userProfilesFolder();

}  // namespace quellmark
