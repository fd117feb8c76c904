#include "launcher/settings/key_bindings.h"

#include <cctype>
#include <exception>

#include "common/files.h"
#include "common/shared_files.h"
#include "common/text.h"
#include "launcher/settings/line_file.h"

namespace quellmark::launcher {
namespace {

const std::string unbound = "None";

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::string bindingValue(const std::array<std::string, 2>& row) {
    return row[1] == unbound ? row[0] : row[0] + ", " + row[1];
}

}  // namespace

const std::array<KeyAction, keyActionCount> keyActions = {{
    {"up", L"Move forward", L"Up"},
    {"down", L"Move back", L"Down"},
    {"left", L"Turn left", L"Left"},
    {"right", L"Turn right", L"Right"},
    {"l2", L"Strafe left", L"L2"},
    {"r2", L"Strafe right", L"R2"},
    {"cross", L"Fire / confirm", L"Cross"},
    {"square", L"Psionic power", L"Square"},
    {"circle", L"Circle", L"Circle"},
    {"triangle", L"Triangle", L"Triangle"},
    {"l1", L"Weapon list (hold)", L"L1"},
    {"r1", L"Psionic list (hold)", L"R1"},
    {"start", L"Pause", L"Start"},
    {"select", L"Select", L"Select"},
}};

void loadKeyBindings(KeyBindings& bindings, const std::filesystem::path& gameFolder) {
    const LineFile lines = readLines(keyBindingsPath(gameFolder));
    for (int32_t row = 0; row < keyActionCount; ++row) {
        auto& slots = bindings.slots[static_cast<size_t>(row)];
        slots = {unbound, unbound};
        const auto value = getIniValue(lines, "player1", keyActions[static_cast<size_t>(row)].id);
        if (!value) continue;
        const size_t comma = value->find(',');
        slots[0] = trimBlanks(value->substr(0, comma));
        // Only the first comma splits: a hand-written third name stays with the alternate.
        if (comma != std::string::npos) slots[1] = trimBlanks(value->substr(comma + 1));
    }
}

void saveKeyBindings(const KeyBindings& bindings, const std::filesystem::path& gameFolder) {
    LineFile lines = readLines(keyBindingsPath(gameFolder));
    for (int32_t row = 0; row < keyActionCount; ++row) {
        setIniValue(lines, "player1", keyActions[static_cast<size_t>(row)].id,
                    bindingValue(bindings.slots[static_cast<size_t>(row)]));
    }
    writeLines(keyBindingsPath(gameFolder), lines);
}

bool assignCapturedKey(KeyBindings& bindings, KeyCapture& capture, const std::string& name,
                       const std::filesystem::path& gameFolder) {
    if (!capture.captureActive) return false;
    capture.captureActive = false;
    if (name.empty()) return true;
    if (name != unbound) {
        for (auto& row : bindings.slots) {
            for (std::string& slot : row) {
                if (equalsIgnoringCase(slot, name)) slot = unbound;
            }
        }
    }
    bindings.slots[static_cast<size_t>(capture.selectedBindingRow)][static_cast<size_t>(capture.selectedBindingSlot)] =
        name;
    try {
        saveKeyBindings(bindings, gameFolder);
    } catch (const std::exception&) {
        // The table in memory keeps the change; the next successful save writes it.
    }
    return true;
}

void clearBindingSlot(KeyBindings& bindings, int32_t row, int32_t slot, const std::filesystem::path& gameFolder) {
    bindings.slots[static_cast<size_t>(row)][static_cast<size_t>(slot)] = unbound;
    try {
        saveKeyBindings(bindings, gameFolder);
    } catch (const std::exception&) {
        // Kept in memory; written by the next successful save.
    }
}

void restoreDefaultLayout(KeyBindings& bindings, const std::filesystem::path& installationFolder,
                          const std::filesystem::path& gameFolder) {
    try {
        writeFileAtomic(keyBindingsPath(gameFolder), readFileBytes(defaultKeyLayoutPath(installationFolder)));
    } catch (const std::exception&) {
        // Without the default file the user's own bindings stay and are shown again.
    }
    loadKeyBindings(bindings, gameFolder);
}

}  // namespace quellmark::launcher
