/*
 * Supplies the fixed texts of an installation as string literals; the unit count is the only input
 * that varies them. writeKit puts them on disk and also hands some of them to expectBuild, so an
 * edit here can change expected results as well as files. Those stored below the kit folder are
 * also hashed into the recipe.
 */
#include "tests/support/kit_files.h"

namespace quellmark::testing {

// The unit count must equal the one given to expectBuild; writeKit passes options.compileUnits to
// both. The cache folder comes from demoCacheDir, which the recipe and the prebuilt modules use
// too.
std::string gameToml(int compileUnits) {
    return "# Quellmark Vantorel (USA, KQTR-04170)\n"
           "[game]\n"
           "id = \"KQTR-04170\"\n"
           "title = \"Quellmark Vantorel\"\n"
           "\n"
           "[recompiler]\n"
           "program = \"input/KQTR_041.70\"\n"
           "functions = \"input/functions.txt\"\n"
           "bios = \"quorrix/bios/OpenBIOS.toml\"\n"
           "output = \"generated\"\n"
           "units = " + std::to_string(compileUnits) + "\n"
           "\n"
           "[overlays]\n"
           "cache_dir = \"" + demoCacheDir + "\"\n";
}

// Also passed to expectBuild as biosConfig, unlike the SCPH1001 text, which is only written to the
// kit.
std::string openBiosToml() {
    return "# Kernel configuration for the open BIOS image\n"
           "[bios]\n"
           "image = \"bios/openbios.bin\"\n"
           "kernel_base = 0x80000000\n"
           "kernel_pages = 4\n";
}

std::string scph1001Toml() {
    return "# Kernel configuration for the SCPH1001 memory layout\n"
           "[bios]\n"
           "layout = \"SCPH1001\"\n"
           "ram_size = 0x200000\n";
}

// Running the script directly ends at once: SystemExit with a string prints it to stderr and exits
// with status 1.
std::string compileOverlaysScript() {
    return "\"\"\"Compiles captured kernel pages into loadable modules.\"\"\"\n"
           "import sys\n"
           "\n"
           "\n"
           "def main(argv):\n"
           "    raise SystemExit('run through the kit runtime')\n"
           "\n"
           "\n"
           "if __name__ == '__main__':\n"
           "    main(sys.argv)\n";
}

// Not an input of the expected build, but it lies in the kit, so changing a binding changes its
// digest in the recipe.
std::string defaultKeyLayout() {
    return "# Default keyboard and mouse layout of Quellmark Vantorel.\n"
           "[player1]\n"
           "up = W, Up\n"
           "down = S, Down\n"
           "left = A, Left\n"
           "right = D, Right\n"
           "l2 = Q\n"
           "r2 = E\n"
           "cross = Mouse1, Return\n"
           "square = Mouse3, F\n"
           "circle = R\n"
           "triangle = Space\n"
           "l1 = Tab\n"
           "r1 = Left Shift\n"
           "start = Escape\n"
           "select = Backspace\n";
}

// writeKit writes these pairs and gives the same list to expectBuild. Paths are relative to the
// kit folder, and an entry added here reaches the recipe's file list without further changes.
std::vector<std::pair<std::string, std::string>> runtimeFiles() {
    return {
        {"quorrix/runtime/include/psx/runtime.h",
         "#pragma once\n#include \"psx/cpu.h\"\nvoid psx_enter(psx_cpu* cpu, unsigned address);\n"},
        {"quorrix/runtime/include/psx/cpu.h", "#pragma once\ntypedef struct psx_cpu { unsigned r[32], pc; } psx_cpu;\n"},
        {"quorrix/runtime/lib/crt_quellmark.o", "QVOBJ 1\nflags -O2\nsource crt_quellmark.c\n"},
        {"quorrix/runtime/lib/libquorrix_rt.a", "!<arch>\nquorrix runtime stand-in archive\n"},
    };
}

}  // namespace quellmark::testing
