# The one supported disc image: its size, SHA-256 and track layout, defined
# here only. The launcher's disc check and the disc import both compare
# against the first two; the import writes the disc's sheet from the third.
# The defaults describe the demo installation's disc; a release for the real
# disc sets both when it is configured.
include_guard(GLOBAL)

set(QUELLMARK_DISC_SIZE "4816896" CACHE STRING "Size in bytes of the supported disc image")
set(QUELLMARK_DISC_SHA256 "3fe49ada0bd817c584a3c86ce07103b56321d72d6284474c3f3a8b6accf1ef6e"
    CACHE STRING "SHA-256 of the supported disc image, lower-case hex")
# Tracks separated by ",", each its mode and the sector of its INDEX 01, or of
# INDEX 00 and INDEX 01: the demo disc ends in an audio track of 450 sectors
# whose first 150 are its pregap.
set(QUELLMARK_DISC_TRACKS "MODE2/2352 0, AUDIO 1598 1748"
    CACHE STRING "Track layout of the supported disc image: <mode> [<INDEX 00 sector>] <INDEX 01 sector>, ...")
