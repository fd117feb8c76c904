// The facts the installer script works with, written as an NSIS header by
// the build (make_setup_facts, run when the installer is made) from their
// one home each: the installation's paths, the programs' names, the exit
// codes, the mutexes, the Open dialog's forms and the deepest path below an
// installation (the kit's files and what a build writes, counted by the
// builder's own list). The script holds no copy of any of them.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace quellmark::setup {

// Held by setup, "Select disc image" and the uninstaller while they run:
// one at a time, since all three write the same files.
inline constexpr wchar_t setupMutexName[] = L"QuellmarkVantorelSetup";

// The Open dialog lists first every form the import knows
// (dumpFileExtensions, setup/dump_form.h), those it explains as well as
// those it takes, so that a folder holding only an .iso or a .zip does not
// look empty.
// "Disc images (.cue .bin ...)" and "*.cue;*.bin;...".
std::string discImageFilterName();
std::string discImageFilterPatterns();

// The deepest relative path (with backslashes) among the files below
// payload and those the payload's kit has a build write.
std::wstring deepestInstalledPath(const std::filesystem::path& payload);
// Every file below payload, relative, sorted, with backslashes.
std::vector<std::wstring> payloadFiles(const std::filesystem::path& payload);

using NsisDefine = std::pair<std::string, std::string>;
// The header's defines for a payload; engineName is the engine's file name.
std::vector<NsisDefine> installerFacts(const std::filesystem::path& payload, const std::string& engineName);
// "!define NAME "value"" lines, with NSIS's escapes.
std::string nsisHeader(const std::vector<NsisDefine>& defines);

}  // namespace quellmark::setup
