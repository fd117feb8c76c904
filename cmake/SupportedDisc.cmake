# The one supported disc image: its size, SHA-256, track layout and each
# track's SHA-256, defined here only. The launcher's disc check and the disc
# import both compare against the first two; the import writes the disc's
# sheet from the layout and knows a track file chosen alone by its digest.
# The defaults describe the demo installation's disc (a test derives them
# from its image); a release for the real disc sets all four when it is
# configured.
include_guard(GLOBAL)

set(QUELLMARK_DISC_SIZE "4816896" CACHE STRING "Size in bytes of the supported disc image")
set(QUELLMARK_DISC_SHA256 "1a80bda6a14ffc947eedfa9d056db0349596e341cd0099401bae75a355ae4d4a"
    CACHE STRING "SHA-256 of the supported disc image, lower-case hex")
# Tracks separated by ",", each its mode and the sector of its INDEX 01, or of
# INDEX 00 and INDEX 01: the demo disc ends in an audio track of 450 sectors
# whose first 150 are its pregap.
set(QUELLMARK_DISC_TRACKS "MODE2/2352 0, AUDIO 1598 1748"
    CACHE STRING "Track layout of the supported disc image: <mode> [<INDEX 00 sector>] <INDEX 01 sector>, ...")
# Each track's SHA-256 in the layout's order, separated by ",": a track's
# bytes run from its first sector (INDEX 00 where it has one) to the next
# track's, as a split dump's track file holds them.
set(QUELLMARK_DISC_TRACK_SHA256
    "812319c0d5732fdbba873799a583f45a2097f65cf70e94168d962201dd55317c, 49b1a00c63f105edacdc97681f56968e17f6a083e89d6540ff86743159aced1c"
    CACHE STRING "SHA-256 of each track of the supported disc image, lower-case hex, separated by \",\"")
