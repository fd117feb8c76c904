# The one supported disc image: its size and SHA-256, defined here only.
# The launcher's disc check and the disc import both compare against these.
# The defaults describe the demo installation's disc; a release for the real
# disc sets both when it is configured.
include_guard(GLOBAL)

set(QUELLMARK_DISC_SIZE "4816896" CACHE STRING "Size in bytes of the supported disc image")
set(QUELLMARK_DISC_SHA256 "3fe49ada0bd817c584a3c86ce07103b56321d72d6284474c3f3a8b6accf1ef6e"
    CACHE STRING "SHA-256 of the supported disc image, lower-case hex")
